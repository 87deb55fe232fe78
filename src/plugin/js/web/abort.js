import { tag } from "./native.js";
import { DOMException } from "./dom_exception.js";
import { Event, EventTarget } from "./events.js";

const TOKEN = Symbol("AbortSignal");
const ALGORITHMS = Symbol("algorithms");

export class AbortSignal extends EventTarget {
  #aborted = false;
  #reason = undefined;
  #onabort = null;

  constructor(token) {
    if (token !== TOKEN) throw new TypeError("Illegal constructor");
    super();
    this[ALGORITHMS] = new Set();
  }
  get aborted() { return this.#aborted; }
  get reason() { return this.#reason; }
  throwIfAborted() {
    if (this.#aborted) throw this.#reason;
  }
  get onabort() { return this.#onabort; }
  set onabort(fn) {
    if (this.#onabort) this.removeEventListener("abort", this.#onabort);
    this.#onabort = typeof fn === "function" ? fn : null;
    if (this.#onabort) this.addEventListener("abort", this.#onabort);
  }

  static abort(reason) {
    const signal = new AbortSignal(TOKEN);
    signal.#aborted = true;
    signal.#reason = reason === undefined ? new DOMException("This operation was aborted", "AbortError") : reason;
    return signal;
  }
  static timeout(ms) {
    const signal = new AbortSignal(TOKEN);
    setTimeout(() => signal._abort(new DOMException("The operation timed out.", "TimeoutError")), Number(ms));
    return signal;
  }
  static any(signals) {
    const signal = new AbortSignal(TOKEN);
    for (const s of signals) {
      if (s.aborted) {
        signal.#aborted = true;
        signal.#reason = s.reason;
        return signal;
      }
    }
    for (const s of signals) s[ALGORITHMS].add(() => signal._abort(s.reason));
    return signal;
  }

  _abort(reason) {
    if (this.#aborted) return;
    this.#aborted = true;
    this.#reason = reason === undefined ? new DOMException("This operation was aborted", "AbortError") : reason;
    const algorithms = [...this[ALGORITHMS]];
    this[ALGORITHMS].clear();
    for (const fn of algorithms) fn();
    this.dispatchEvent(new Event("abort"));
  }
}
tag(AbortSignal);

// Runs `fn` when `signal` aborts; gives the function that undoes that.
export function onAbort(signal, fn) {
  signal[ALGORITHMS].add(fn);
  return () => signal[ALGORITHMS].delete(fn);
}

export class AbortController {
  #signal = new AbortSignal(TOKEN);
  get signal() { return this.#signal; }
  abort(reason) {
    this.#signal._abort(reason);
  }
}
tag(AbortController);
