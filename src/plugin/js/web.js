// Entry of the bundle of web interfaces a plug-in's script sees. The host
// makes each web global a stand-in that runs this bundle the first time a
// script touches one of them, then asks `globals` for the real value. Each
// module below runs on the first use of a global that needs it, so a
// runtime pays only for the interfaces its script uses: starting a runtime
// must stay cheap, and the URL parser and the stream classes are large.
import { host } from "./web/native.js";

const once = (load) => {
  let exports = null;
  return () => (exports ??= load());
};
const dom = once(() => require("./web/dom_exception.js"));
const encoding = once(() => require("./web/encoding.js"));
const events = once(() => require("./web/events.js"));
const abort = once(() => require("./web/abort.js"));
const streams = once(() => require("./web/streams.js"));
const url = once(() => require("whatwg-url"));
const blob = once(() => require("./web/blob.js"));

host.globals = {
  DOMException: () => dom().DOMException,
  TextEncoder: () => encoding().TextEncoder,
  TextDecoder: () => encoding().TextDecoder,
  atob: () => encoding().atob,
  btoa: () => encoding().btoa,
  Event: () => events().Event,
  CustomEvent: () => events().CustomEvent,
  EventTarget: () => events().EventTarget,
  AbortController: () => abort().AbortController,
  AbortSignal: () => abort().AbortSignal,
  ReadableStream: () => streams().ReadableStream,
  ReadableStreamDefaultReader: () => streams().ReadableStreamDefaultReader,
  ReadableStreamBYOBReader: () => streams().ReadableStreamBYOBReader,
  ReadableStreamDefaultController: () => streams().ReadableStreamDefaultController,
  ReadableByteStreamController: () => streams().ReadableByteStreamController,
  ReadableStreamBYOBRequest: () => streams().ReadableStreamBYOBRequest,
  WritableStream: () => streams().WritableStream,
  WritableStreamDefaultWriter: () => streams().WritableStreamDefaultWriter,
  WritableStreamDefaultController: () => streams().WritableStreamDefaultController,
  TransformStream: () => streams().TransformStream,
  TransformStreamDefaultController: () => streams().TransformStreamDefaultController,
  ByteLengthQueuingStrategy: () => streams().ByteLengthQueuingStrategy,
  CountQueuingStrategy: () => streams().CountQueuingStrategy,
  URL: () => url().URL,
  URLSearchParams: () => url().URLSearchParams,
  Blob: () => blob().Blob,
  File: () => blob().File,
  FormData: () => require("./web/form_data.js").FormData,
  Headers: () => require("./web/headers.js").Headers,
  Request: () => require("./web/request.js").Request,
  Response: () => require("./web/response.js").Response,
  fetch: () => require("./web/fetch.js").fetch,
  structuredClone: () => require("./web/clone.js").structuredClone,
};
