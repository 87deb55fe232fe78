import { host, bytesOf, concat } from "./native.js";
import { ReadableStream } from "./streams.js";
import { URLSearchParams } from "whatwg-url";
import { Blob, blobBytes } from "./blob.js";
import { FormData, encodeForm, decodeForm } from "./form_data.js";
import { utf8Text } from "./encoding.js";

// What a body initialiser gives: bytes or a stream, and a content type.
export function extractBody(init) {
  if (init === null || init === undefined) return { source: null, type: null };
  if (typeof init === "string") return { source: host.encode(init), type: "text/plain;charset=UTF-8" };
  if (init instanceof URLSearchParams) {
    return { source: host.encode(init.toString()), type: "application/x-www-form-urlencoded;charset=UTF-8" };
  }
  if (init instanceof Blob) return { source: blobBytes(init).slice(), type: init.type || null };
  if (init instanceof FormData) {
    const { bytes, type } = encodeForm(init);
    return { source: bytes, type };
  }
  if (init instanceof ReadableStream) return { source: init, type: null };
  const bytes = bytesOf(init);
  if (bytes) return { source: bytes, type: null };
  return { source: host.encode(String(init)), type: "text/plain;charset=UTF-8" };
}

// A stream that gives `bytes` in one chunk.
function bytesStream(bytes) {
  return new ReadableStream({
    start(controller) {
      if (bytes.length) controller.enqueue(bytes);
      controller.close();
    },
  });
}

async function readAll(stream) {
  const reader = stream.getReader();
  const chunks = [];
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    const bytes = ArrayBuffer.isView(value) ? new Uint8Array(value.buffer, value.byteOffset, value.byteLength) : null;
    if (!bytes) throw new TypeError("a body stream gave something that isn't bytes");
    chunks.push(bytes);
  }
  return concat(chunks);
}

// The body of a Request or Response: bytes or a stream, read at most once.
export class Body {
  constructor(source) {
    this.source = source;
    this.stream = null;  // made when the script asks for .body
    this.used = false;
    // Set by a stream of ours the first time it is read from.
    this.disturbed = false;
  }
  get body() {
    if (this.source === null) return null;
    if (!this.stream) this.stream = this.source instanceof ReadableStream ? this.source : bytesStream(this.source);
    return this.stream;
  }
  get bodyUsed() {
    return this.used || this.disturbed || Boolean(this.stream && this.stream !== this.source && this.stream.locked);
  }
  unusable() {
    return this.bodyUsed || Boolean(this.stream?.locked) || (this.source instanceof ReadableStream && this.source.locked);
  }
  // All the bytes; the body is used afterwards.
  async bytes() {
    if (this.unusable()) throw new TypeError("Body is unusable: Body has already been read");
    this.used = true;
    if (this.source === null) return new Uint8Array(0);
    if (this.stream && this.stream !== this.source) return readAll(this.stream);
    if (this.source instanceof ReadableStream) return readAll(this.source);
    return this.source;
  }
  clone() {
    if (this.unusable()) throw new TypeError("Body is unusable: Body has already been read");
    if (this.source === null) return new Body(null);
    const stream = this.stream ?? this.source;
    if (stream instanceof ReadableStream) {
      const [a, b] = stream.tee();
      this.source = a;
      this.stream = a;
      return new Body(b);
    }
    return new Body(this.source.slice());
  }
}

function mime(headers) {
  return (headers.get("content-type") ?? "").split(";")[0].trim().toLowerCase();
}

// The reading methods Request and Response share; `body` gives the Body.
export function mixBody(cls, body) {
  const methods = {
    get body() { return body(this).body; },
    get bodyUsed() { return body(this).bodyUsed; },
    async arrayBuffer() {
      const bytes = await body(this).bytes();
      return bytes.buffer.byteLength === bytes.length && bytes.byteOffset === 0 ? bytes.buffer : bytes.slice().buffer;
    },
    async bytes() { return body(this).bytes(); },
    async text() { return utf8Text(await body(this).bytes()); },
    async json() { return JSON.parse(utf8Text(await body(this).bytes())); },
    async blob() { return new Blob([await body(this).bytes()], { type: this.headers.get("content-type") ?? "" }); },
    async formData() {
      const type = mime(this.headers);
      const bytes = await body(this).bytes();
      if (type === "multipart/form-data") {
        const boundary = /;\s*boundary="?([^";]+)"?/i.exec(this.headers.get("content-type"))?.[1];
        const form = boundary ? decodeForm(bytes, boundary) : null;
        if (!form) throw new TypeError("the body isn't valid multipart/form-data");
        return form;
      }
      if (type === "application/x-www-form-urlencoded") {
        const form = new FormData();
        for (const [k, v] of new URLSearchParams(host.decode(bytes, false))) form.append(k, v);
        return form;
      }
      throw new TypeError("the body's content type isn't a form");
    },
  };
  // Members of an object literal are enumerable already, as web classes'
  // members are.
  Object.defineProperties(cls.prototype, Object.getOwnPropertyDescriptors(methods));
}
