import { host, tag, viewOf, concat } from "./native.js";
import { DOMException } from "./dom_exception.js";

// The encodings by label. Written out as one table: the bundle's set-up
// runs in every runtime that uses it and must stay cheap.
const BY_LABEL = {
  __proto__: null,
  "unicode-1-1-utf-8": "utf-8", "unicode11utf8": "utf-8", "unicode20utf8": "utf-8", "utf-8": "utf-8",
  "utf8": "utf-8", "x-unicode20utf8": "utf-8", "unicodefffe": "utf-16be", "utf-16be": "utf-16be",
  "csunicode": "utf-16le", "iso-10646-ucs-2": "utf-16le", "ucs-2": "utf-16le", "unicode": "utf-16le",
  "unicodefeff": "utf-16le", "utf-16": "utf-16le", "utf-16le": "utf-16le", "ansi_x3.4-1968": "windows-1252",
  "ascii": "windows-1252", "cp1252": "windows-1252", "cp819": "windows-1252", "csisolatin1": "windows-1252",
  "ibm819": "windows-1252", "iso-8859-1": "windows-1252", "iso-ir-100": "windows-1252", "iso8859-1": "windows-1252",
  "iso88591": "windows-1252", "iso_8859-1": "windows-1252", "iso_8859-1:1987": "windows-1252", "l1": "windows-1252",
  "latin1": "windows-1252", "us-ascii": "windows-1252", "windows-1252": "windows-1252", "x-cp1252": "windows-1252",
};

// windows-1252 bytes 0x80 to 0x9F.
const CP1252 = [0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039, 0x152, 0x8d,
  0x17d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc, 0x2122, 0x161, 0x203a, 0x153, 0x9d,
  0x17e, 0x178];

function invalid(name) {
  return new TypeError(`The encoded data was not valid for encoding ${name}`);
}

// How many bytes at the end of `b` start a UTF-8 sequence that more bytes
// may still complete.
function utf8Tail(b) {
  const n = b.length;
  for (let back = 1; back <= 3 && back <= n; back++) {
    const lead = b[n - back];
    if (lead >= 0x80 && lead < 0xc0) continue;
    const need = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 && lead < 0xe0 ? 2 : 0;
    if (need <= back) return 0;
    if (back >= 2) {
      const second = b[n - back + 1];
      const lo = lead === 0xe0 ? 0xa0 : lead === 0xf0 ? 0x90 : 0x80;
      const hi = lead === 0xed ? 0x9f : lead === 0xf4 ? 0x8f : 0xbf;
      if (second < lo || second > hi) return 0;
    }
    return back;
  }
  return 0;
}

function utf16(bytes, bigEndian, fatal, stream) {
  let end = bytes.length - (bytes.length % 2);
  if (stream && end >= 2) {
    const last = bigEndian ? (bytes[end - 2] << 8) | bytes[end - 1] : bytes[end - 2] | (bytes[end - 1] << 8);
    if (last >= 0xd800 && last <= 0xdbff) end -= 2;
  }
  const units = [];
  let out = "";
  for (let i = 0; i < end; i += 2) {
    units.push(bigEndian ? (bytes[i] << 8) | bytes[i + 1] : bytes[i] | (bytes[i + 1] << 8));
    if (units.length >= 8192) {
      out += String.fromCharCode(...units);
      units.length = 0;
    }
  }
  out += String.fromCharCode(...units);
  if (out.isWellFormed ? !out.isWellFormed() : /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/.test(out)) {
    if (fatal) throw invalid(bigEndian ? "utf-16be" : "utf-16le");
    out = out.replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, "\ufffd");
  }
  let rest = bytes.subarray(end);
  if (!stream && rest.length > 0) {
    if (fatal) throw invalid(bigEndian ? "utf-16be" : "utf-16le");
    out += "\ufffd";
    rest = rest.subarray(rest.length);
  }
  return [out, rest];
}

export class TextDecoder {
  #encoding;
  #fatal;
  #ignoreBOM;
  #pending = null;
  #started = false;

  constructor(label = "utf-8", options = {}) {
    const name = BY_LABEL[String(label).trim().toLowerCase()];
    if (!name) throw new RangeError(`The encoding label provided ('${label}') is invalid.`);
    this.#encoding = name;
    this.#fatal = Boolean(options?.fatal);
    this.#ignoreBOM = Boolean(options?.ignoreBOM);
  }
  get encoding() {
    return this.#encoding;
  }
  get fatal() {
    return this.#fatal;
  }
  get ignoreBOM() {
    return this.#ignoreBOM;
  }

  decode(input = undefined, options = {}) {
    const stream = Boolean(options?.stream);
    let bytes = input === undefined ? new Uint8Array(0) : viewOf(input);
    if (bytes === null) throw new TypeError("The provided value is not of type '(ArrayBuffer or ArrayBufferView)'");
    if (this.#pending) bytes = concat([this.#pending, bytes]);
    this.#pending = null;
    let text = "";
    try {
      switch (this.#encoding) {
        case "utf-8": {
          const keep = stream ? utf8Tail(bytes) : 0;
          if (keep) this.#pending = bytes.slice(bytes.length - keep);
          try {
            text = host.decode(bytes.subarray(0, bytes.length - keep), this.#fatal);
          } catch (e) {
            throw invalid("utf-8");
          }
          break;
        }
        case "utf-16le":
        case "utf-16be": {
          const [out, rest] = utf16(bytes, this.#encoding === "utf-16be", this.#fatal, stream);
          text = out;
          if (rest.length) this.#pending = rest.slice();
          break;
        }
        default: {
          const parts = [];
          for (let i = 0; i < bytes.length; i += 8192) {
            const codes = Array.from(bytes.subarray(i, i + 8192), (b) => (b >= 0x80 && b < 0xa0 ? CP1252[b - 0x80] : b));
            parts.push(String.fromCharCode(...codes));
          }
          text = parts.join("");
        }
      }
    } catch (e) {
      this.#pending = null;
      this.#started = false;
      throw e;
    }
    if (!this.#started && text.length > 0) {
      if (!this.#ignoreBOM && this.#encoding !== "windows-1252" && text.charCodeAt(0) === 0xfeff) text = text.slice(1);
      this.#started = true;
    }
    if (!stream) {
      this.#pending = null;
      this.#started = false;
    }
    return text;
  }
}
tag(TextDecoder);

export class TextEncoder {
  get encoding() {
    return "utf-8";
  }
  encode(input = "") {
    return host.encode(String(input));
  }
  encodeInto(source, destination) {
    if (!(destination instanceof Uint8Array)) throw new TypeError("The provided value is not of type 'Uint8Array'");
    const [read, written] = host.encodeInto(String(source), destination);
    return { read, written };
  }
}
tag(TextEncoder);

// The decoded text of UTF-8 bytes without a leading byte order mark.
export function utf8Text(bytes) {
  const text = host.decode(bytes, false);
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

const B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

export function btoa(data) {
  if (arguments.length === 0) throw new TypeError("btoa: 1 argument required");
  const s = String(data);
  let out = "";
  for (let i = 0; i < s.length; i += 3) {
    const codes = [s.charCodeAt(i), s.charCodeAt(i + 1), s.charCodeAt(i + 2)];
    for (let k = 0; k < 3 && i + k < s.length; k++) {
      if (codes[k] > 0xff) throw new DOMException("Invalid character", "InvalidCharacterError");
    }
    const n = (codes[0] << 16) | ((codes[1] || 0) << 8) | (codes[2] || 0);
    out += B64[(n >> 18) & 63] + B64[(n >> 12) & 63];
    out += i + 1 < s.length ? B64[(n >> 6) & 63] : "=";
    out += i + 2 < s.length ? B64[n & 63] : "=";
  }
  return out;
}

export function atob(data) {
  if (arguments.length === 0) throw new TypeError("atob: 1 argument required");
  let s = String(data).replace(/[\t\n\f\r ]/g, "");
  if (s.length % 4 === 0) s = s.replace(/==?$/, "");
  if (s.length % 4 === 1 || /[^A-Za-z0-9+/]/.test(s)) {
    throw new DOMException("The string to be decoded is not correctly encoded.", "InvalidCharacterError");
  }
  let out = "";
  let bits = 0;
  let count = 0;
  for (const c of s) {
    bits = (bits << 6) | B64.indexOf(c);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += String.fromCharCode((bits >> count) & 0xff);
    }
  }
  return out;
}
