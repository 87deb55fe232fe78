import { host, tag } from "./native.js";
import { Blob, File, blobBytes } from "./blob.js";
import { concat } from "./native.js";

function entryValue(value, filename) {
  if (!(value instanceof Blob)) return String(value);
  if (value instanceof File && filename === undefined) return value;
  const name = filename !== undefined ? String(filename) : value instanceof File ? value.name : "blob";
  return new File([value], name, { type: value.type, lastModified: value instanceof File ? value.lastModified : undefined });
}

export class FormData {
  #entries = [];
  constructor(form = undefined) {
    if (form !== undefined) throw new TypeError("FormData: there are no forms here");
  }
  append(name, value, filename) {
    this.#entries.push([String(name), entryValue(value, filename)]);
  }
  delete(name) {
    name = String(name);
    this.#entries = this.#entries.filter(([n]) => n !== name);
  }
  get(name) {
    name = String(name);
    return this.#entries.find(([n]) => n === name)?.[1] ?? null;
  }
  getAll(name) {
    name = String(name);
    return this.#entries.filter(([n]) => n === name).map(([, v]) => v);
  }
  has(name) {
    name = String(name);
    return this.#entries.some(([n]) => n === name);
  }
  set(name, value, filename) {
    name = String(name);
    const entry = [name, entryValue(value, filename)];
    const i = this.#entries.findIndex(([n]) => n === name);
    if (i < 0) {
      this.#entries.push(entry);
      return;
    }
    this.#entries[i] = entry;
    this.#entries = this.#entries.filter(([n], k) => k <= i || n !== name);
  }
  forEach(callback, thisArg = undefined) {
    for (const [n, v] of this) callback.call(thisArg, v, n, this);
  }
  *entries() { yield* this.#entries.map(([n, v]) => [n, v]); }
  *keys() { for (const [n] of this.#entries) yield n; }
  *values() { for (const [, v] of this.#entries) yield v; }
  [Symbol.iterator]() { return this.entries(); }
}
tag(FormData);

function escapeName(s) {
  return s.replace(/\r\n|\r|\n/g, "\r\n").replace(/\n/g, "%0A").replace(/\r/g, "%0D").replace(/"/g, "%22");
}

// The multipart/form-data body of `form` and its content type.
export function encodeForm(form) {
  const boundary = "----VozoFormBoundary" + Array.from({ length: 16 }, () => Math.floor(Math.random() * 16).toString(16)).join("");
  const parts = [];
  for (const [name, value] of form) {
    let head = `--${boundary}\r\nContent-Disposition: form-data; name="${escapeName(name)}"`;
    if (typeof value === "string") {
      parts.push(host.encode(`${head}\r\n\r\n${value.replace(/\r\n|\r|\n/g, "\r\n")}\r\n`));
    } else {
      head += `; filename="${escapeName(value.name)}"\r\nContent-Type: ${value.type || "application/octet-stream"}\r\n\r\n`;
      parts.push(host.encode(head), blobBytes(value), host.encode("\r\n"));
    }
  }
  parts.push(host.encode(`--${boundary}--\r\n`));
  return { bytes: concat(parts), type: `multipart/form-data; boundary=${boundary}` };
}

function indexOf(bytes, needle, from) {
  outer: for (let i = from; i + needle.length <= bytes.length; i++) {
    for (let k = 0; k < needle.length; k++) if (bytes[i + k] !== needle[k]) continue outer;
    return i;
  }
  return -1;
}

// Reads a multipart/form-data body; null when it is malformed.
export function decodeForm(bytes, boundary) {
  const form = new FormData();
  const delimiter = host.encode(`--${boundary}`);
  let at = indexOf(bytes, delimiter, 0);
  if (at < 0) return null;
  for (;;) {
    at += delimiter.length;
    if (bytes[at] === 0x2d && bytes[at + 1] === 0x2d) return form;
    const headEnd = indexOf(bytes, host.encode("\r\n\r\n"), at);
    if (headEnd < 0) return null;
    const head = host.decode(bytes.subarray(at, headEnd), false);
    const next = indexOf(bytes, host.encode(`\r\n--${boundary}`), headEnd + 4);
    if (next < 0) return null;
    const body = bytes.slice(headEnd + 4, next);
    const disposition = /content-disposition:[^\r\n]*?\bname="([^"]*)"/i.exec(head);
    if (!disposition) return null;
    const filename = /content-disposition:[^\r\n]*?\bfilename="([^"]*)"/i.exec(head);
    if (filename) {
      const type = /content-type:\s*([^\r\n]*)/i.exec(head)?.[1] ?? "";
      form.append(disposition[1], new File([body], filename[1], { type }));
    } else {
      form.append(disposition[1], host.decode(body, false));
    }
    at = next + 2;
  }
}
