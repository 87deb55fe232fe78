import { tag } from "./native.js";
import { URL } from "whatwg-url";
import { Headers } from "./headers.js";
import { Body, extractBody, mixBody } from "./body.js";
import { AbortController, AbortSignal, onAbort } from "./abort.js";

const NORMAL = new Set(["DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT", "PATCH"]);
const TOKEN = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;
const BODIES = new WeakMap();

function method(m) {
  m = String(m);
  if (!TOKEN.test(m)) throw new TypeError(`'${m}' is not a valid HTTP method.`);
  const upper = m.toUpperCase();
  if (upper === "CONNECT" || upper === "TRACE" || upper === "TRACK") throw new TypeError(`'${m}' HTTP method is unsupported.`);
  return NORMAL.has(upper) && upper !== "PATCH" ? upper : m;
}

export class Request {
  #url;
  #method;
  #headers;
  #redirect;
  #signal;
  #init;

  constructor(input, init = {}) {
    if (arguments.length === 0) throw new TypeError("Request: 1 argument required");
    init ??= {};
    const from = input instanceof Request ? input : null;
    if (from) {
      this.#url = from.#url;
    } else {
      let url;
      try {
        url = new URL(String(input));
      } catch {
        throw new TypeError(`Failed to parse URL from ${String(input)}`);
      }
      if (url.username || url.password) throw new TypeError(`Request cannot be constructed from a URL that includes credentials: ${url.href}`);
      this.#url = url.href;
    }
    this.#method = init.method !== undefined ? method(init.method) : from ? from.#method : "GET";
    this.#redirect = String(init.redirect ?? from?.#redirect ?? "follow");
    if (!["follow", "error", "manual"].includes(this.#redirect)) {
      throw new TypeError(`'${this.#redirect}' is not a valid value for redirect`);
    }
    const parent = init.signal !== undefined ? init.signal : from?.#signal;
    if (parent !== undefined && parent !== null && !(parent instanceof AbortSignal)) {
      throw new TypeError("Request: signal is not an AbortSignal");
    }
    // The request's own signal follows the one it was given.
    const controller = new AbortController();
    this.#signal = controller.signal;
    if (parent) {
      if (parent.aborted) controller.abort(parent.reason);
      else onAbort(parent, () => controller.abort(parent.reason));
    }
    this.#headers = new Headers(init.headers !== undefined ? init.headers : from?.#headers);
    const keep = ["credentials", "cache", "mode", "referrer", "referrerPolicy", "integrity", "keepalive", "priority"];
    this.#init = {};
    for (const k of keep) this.#init[k] = init[k] ?? from?.#init[k];

    let body = null;
    if (init.body !== undefined && init.body !== null) {
      if (this.#method === "GET" || this.#method === "HEAD") throw new TypeError("Request with GET/HEAD method cannot have body.");
      const { source, type } = extractBody(init.body);
      body = new Body(source);
      if (type && !this.#headers.has("content-type")) this.#headers.set("content-type", type);
    } else if (from && init.body === undefined) {
      const fromBody = BODIES.get(from);
      if (fromBody.source !== null) {
        if (fromBody.unusable()) throw new TypeError("Request: the input request's body was already read");
        body = new Body(fromBody.source);
        body.stream = fromBody.stream;
        fromBody.used = true;
      }
    }
    BODIES.set(this, body ?? new Body(null));
  }

  get url() { return this.#url; }
  get method() { return this.#method; }
  get headers() { return this.#headers; }
  get redirect() { return this.#redirect; }
  get signal() { return this.#signal; }
  get credentials() { return this.#init.credentials ?? "same-origin"; }
  get cache() { return this.#init.cache ?? "default"; }
  get mode() { return this.#init.mode ?? "cors"; }
  get referrer() { return this.#init.referrer ?? "about:client"; }
  get referrerPolicy() { return this.#init.referrerPolicy ?? ""; }
  get integrity() { return this.#init.integrity ?? ""; }
  get keepalive() { return Boolean(this.#init.keepalive); }
  get destination() { return ""; }
  get duplex() { return "half"; }

  clone() {
    const body = BODIES.get(this).clone();
    const copy = new Request(this, { body: null });
    BODIES.set(copy, body);
    return copy;
  }
}
mixBody(Request, (r) => BODIES.get(r));
tag(Request);

export function requestBody(request) {
  return BODIES.get(request);
}
