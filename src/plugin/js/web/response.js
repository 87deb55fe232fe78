import { tag } from "./native.js";
import { URL } from "whatwg-url";
import { Headers, freeze } from "./headers.js";
import { Body, extractBody, mixBody } from "./body.js";

const BODIES = new WeakMap();
const NULL_BODY = new Set([101, 103, 204, 205, 304]);
const INTERNAL = Symbol("internal");

export class Response {
  #status;
  #statusText;
  #headers;
  #type = "default";
  #url = "";
  #redirected = false;

  constructor(body = null, init = {}) {
    init ??= {};
    if (init === INTERNAL) {
      this.#headers = new Headers();
      BODIES.set(this, new Body(null));
      return;
    }
    const status = init.status === undefined ? 200 : Number(init.status);
    if (!Number.isInteger(status) || status < 200 || status > 599) {
      throw new RangeError(`init["status"] must be in the range of 200 to 599, inclusive.`);
    }
    const statusText = String(init.statusText ?? "");
    if (/[^\t\x20-\x7e\x80-\xff]/.test(statusText)) throw new TypeError("Response: invalid statusText");
    this.#status = status;
    this.#statusText = statusText;
    this.#headers = new Headers(init.headers);
    let b = new Body(null);
    if (body !== null && body !== undefined) {
      if (NULL_BODY.has(status)) throw new TypeError("Response with null body status cannot have body");
      const { source, type } = extractBody(body);
      b = new Body(source);
      if (type && !this.#headers.has("content-type")) this.#headers.set("content-type", type);
    }
    BODIES.set(this, b);
  }

  get type() { return this.#type; }
  get url() { return this.#url; }
  get redirected() { return this.#redirected; }
  get status() { return this.#status; }
  get ok() { return this.#status >= 200 && this.#status <= 299; }
  get statusText() { return this.#statusText; }
  get headers() { return this.#headers; }

  clone() {
    const copy = new Response(null, INTERNAL);
    copy.#status = this.#status;
    copy.#statusText = this.#statusText;
    copy.#headers = new Headers(this.#headers);
    if (this.#type === "basic" || this.#type === "error") freeze(copy.#headers);
    copy.#type = this.#type;
    copy.#url = this.#url;
    copy.#redirected = this.#redirected;
    BODIES.set(copy, BODIES.get(this).clone());
    return copy;
  }

  static error() {
    const r = new Response(null, INTERNAL);
    r.#status = 0;
    r.#statusText = "";
    r.#type = "error";
    freeze(r.#headers);
    return r;
  }
  static redirect(url, status = 302) {
    const href = new URL(String(url)).href;
    if (![301, 302, 303, 307, 308].includes(Number(status))) throw new RangeError("Invalid status code");
    const r = new Response(null, { status: Number(status) });
    r.#headers.set("location", href);
    freeze(r.#headers);
    return r;
  }
  static json(data, init = {}) {
    const text = JSON.stringify(data);
    if (text === undefined) throw new TypeError("Value is not JSON serializable");
    const r = new Response(text, init);
    if (!init?.headers || !new Headers(init.headers).has("content-type")) r.#headers.set("content-type", "application/json");
    return r;
  }

  // A response that came from the network.
  static _fromNetwork(status, statusText, headers, url, redirected, source) {
    const r = new Response(null, INTERNAL);
    r.#status = status;
    r.#statusText = statusText;
    r.#headers = freeze(headers);
    r.#type = "basic";
    r.#url = url;
    r.#redirected = redirected;
    BODIES.set(r, new Body(source));
    return r;
  }
}
mixBody(Response, (r) => BODIES.get(r));
tag(Response);

export const networkResponse = Response._fromNetwork;
delete Response._fromNetwork;

export function responseBody(response) {
  return BODIES.get(response);
}
