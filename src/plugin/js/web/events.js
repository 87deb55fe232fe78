import { tag } from "./native.js";

const STOP = Symbol("stop");
const STOP_NOW = Symbol("stopNow");

export class Event {
  #type;
  #bubbles;
  #cancelable;
  #composed;
  #canceled = false;
  #target = null;
  #current = null;
  #phase = 0;
  #timeStamp = Date.now();

  constructor(type, init = {}) {
    if (arguments.length === 0) throw new TypeError("Event: 1 argument required");
    this.#type = String(type);
    this.#bubbles = Boolean(init?.bubbles);
    this.#cancelable = Boolean(init?.cancelable);
    this.#composed = Boolean(init?.composed);
    this[STOP] = false;
    this[STOP_NOW] = false;
  }
  get type() { return this.#type; }
  get bubbles() { return this.#bubbles; }
  get cancelable() { return this.#cancelable; }
  get composed() { return this.#composed; }
  get defaultPrevented() { return this.#canceled; }
  get target() { return this.#target; }
  get srcElement() { return this.#target; }
  get currentTarget() { return this.#current; }
  get eventPhase() { return this.#phase; }
  get timeStamp() { return this.#timeStamp; }
  get isTrusted() { return false; }
  get returnValue() { return !this.#canceled; }
  set returnValue(v) { if (!v) this.preventDefault(); }
  get cancelBubble() { return this[STOP]; }
  set cancelBubble(v) { if (v) this[STOP] = true; }
  composedPath() { return this.#current ? [this.#current] : []; }
  preventDefault() { if (this.#cancelable) this.#canceled = true; }
  stopPropagation() { this[STOP] = true; }
  stopImmediatePropagation() { this[STOP] = true; this[STOP_NOW] = true; }

  static _enter(event, target) {
    event.#target = target;
    event.#current = target;
    event.#phase = 2;
  }
  static _leave(event) {
    event.#current = null;
    event.#phase = 0;
  }
}
const PHASES = {
  NONE: { value: 0, enumerable: true }, CAPTURING_PHASE: { value: 1, enumerable: true },
  AT_TARGET: { value: 2, enumerable: true }, BUBBLING_PHASE: { value: 3, enumerable: true },
};
Object.defineProperties(Event, PHASES);
Object.defineProperties(Event.prototype, PHASES);
const enter = Event._enter;
const leave = Event._leave;
delete Event._enter;
delete Event._leave;
tag(Event);

export class CustomEvent extends Event {
  #detail;
  constructor(type, init = {}) {
    super(type, init);
    this.#detail = init?.detail ?? null;
  }
  get detail() { return this.#detail; }
}
tag(CustomEvent);

// An error thrown by a listener does not stop the others; it is reported
// as an uncaught error of its own.
function report(error) {
  setTimeout(() => { throw error; }, 0);
}

export class EventTarget {
  #listeners = new Map();

  addEventListener(type, callback, options = {}) {
    if (callback === null || callback === undefined) return;
    const opts = typeof options === "boolean" ? { capture: options } : options ?? {};
    const capture = Boolean(opts.capture);
    const signal = opts.signal;
    if (signal?.aborted) return;
    type = String(type);
    let list = this.#listeners.get(type);
    if (!list) this.#listeners.set(type, (list = []));
    if (list.some((l) => l.callback === callback && l.capture === capture)) return;
    const entry = { callback, capture, once: Boolean(opts.once), passive: Boolean(opts.passive), removed: false };
    list.push(entry);
    signal?.addEventListener("abort", () => this.removeEventListener(type, callback, { capture }), { once: true });
  }

  removeEventListener(type, callback, options = {}) {
    const capture = Boolean(typeof options === "boolean" ? options : options?.capture);
    const list = this.#listeners.get(String(type));
    if (!list) return;
    const i = list.findIndex((l) => l.callback === callback && l.capture === capture);
    if (i >= 0) {
      list[i].removed = true;
      list.splice(i, 1);
    }
  }

  dispatchEvent(event) {
    if (!(event instanceof Event)) throw new TypeError("dispatchEvent: the argument is not an Event");
    enter(event, this);
    const list = [...(this.#listeners.get(event.type) ?? [])];
    for (const l of list) {
      if (l.removed) continue;
      if (l.once) this.removeEventListener(event.type, l.callback, { capture: l.capture });
      try {
        if (typeof l.callback === "function") l.callback.call(this, event);
        else if (typeof l.callback?.handleEvent === "function") l.callback.handleEvent(event);
      } catch (e) {
        report(e);
      }
      if (event[STOP_NOW]) break;
    }
    leave(event);
    return !event.defaultPrevented;
  }
}
tag(EventTarget);
