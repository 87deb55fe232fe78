import { tag } from "./native.js";

const TOKEN = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;

function normalValue(value) {
  return String(value).replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, "");
}

function checkName(name) {
  name = String(name);
  if (!TOKEN.test(name)) throw new TypeError(`Headers: ${JSON.stringify(name)} is not a valid header name`);
  return name;
}

function checkValue(value) {
  value = normalValue(value);
  if (/[\0\r\n]/.test(value)) throw new TypeError(`Headers: ${JSON.stringify(value)} is not a valid header value`);
  return value;
}

const GUARD = Symbol("guard");

export class Headers {
  // Entries in the order they were added: [lower-case name, name, value].
  #list = [];

  constructor(init = undefined) {
    this[GUARD] = "none";
    if (init === undefined || init === null) return;
    if (typeof init !== "object" && typeof init !== "function") throw new TypeError("Headers: bad initialiser");
    if (init instanceof Headers) {
      for (const [, name, value] of init.#list) this.#list.push([name.toLowerCase(), name, value]);
    } else if (typeof init[Symbol.iterator] === "function") {
      for (const pair of init) {
        const p = [...pair];
        if (p.length !== 2) throw new TypeError("Headers: each pair needs a name and a value");
        this.append(p[0], p[1]);
      }
    } else {
      for (const key of Reflect.ownKeys(init)) {
        const desc = Reflect.getOwnPropertyDescriptor(init, key);
        if (desc?.enumerable && typeof key === "string") this.append(key, init[key]);
      }
    }
  }

  #mutable() {
    if (this[GUARD] === "immutable") throw new TypeError("Headers: these headers can't be changed");
  }

  append(name, value) {
    name = checkName(name);
    value = checkValue(value);
    this.#mutable();
    this.#list.push([name.toLowerCase(), name, value]);
  }
  delete(name) {
    const key = checkName(name).toLowerCase();
    this.#mutable();
    this.#list = this.#list.filter(([k]) => k !== key);
  }
  get(name) {
    const key = checkName(name).toLowerCase();
    const values = this.#list.filter(([k]) => k === key).map(([, , v]) => v);
    return values.length ? values.join(", ") : null;
  }
  getSetCookie() {
    return this.#list.filter(([k]) => k === "set-cookie").map(([, , v]) => v);
  }
  has(name) {
    const key = checkName(name).toLowerCase();
    return this.#list.some(([k]) => k === key);
  }
  set(name, value) {
    name = checkName(name);
    value = checkValue(value);
    this.#mutable();
    const key = name.toLowerCase();
    const i = this.#list.findIndex(([k]) => k === key);
    if (i < 0) {
      this.#list.push([key, name, value]);
      return;
    }
    this.#list[i] = [key, this.#list[i][1], value];
    this.#list = this.#list.filter(([k], n) => n <= i || k !== key);
  }
  forEach(callback, thisArg = undefined) {
    for (const [name, value] of this) callback.call(thisArg, value, name, this);
  }
  // Sorted lower-case names with their values joined, as the standard
  // iterates them; every set-cookie value stays apart.
  *entries() {
    const names = [...new Set(this.#list.map(([k]) => k))].sort();
    for (const name of names) {
      if (name === "set-cookie") {
        for (const v of this.getSetCookie()) yield [name, v];
      } else {
        yield [name, this.get(name)];
      }
    }
  }
  *keys() { for (const [k] of this.entries()) yield k; }
  *values() { for (const [, v] of this.entries()) yield v; }
  [Symbol.iterator]() { return this.entries(); }

  // [name, value, name, value...] as they were added, for sending.
  static _flat(headers) {
    return headers.#list.flatMap(([, name, value]) => [name, value]);
  }
}
tag(Headers);

export const flatHeaders = Headers._flat;
delete Headers._flat;

export function freeze(headers) {
  headers[GUARD] = "immutable";
  return headers;
}
