// Stands in for the IDNA mapping package the URL parser uses. Its tables
// are large and slow to load into every runtime, and almost every host a
// plug-in names is plain ASCII, which IDNA maps by lower-casing alone when
// the lenient rules apply; every other host goes to the real package,
// loaded on first use.
let real = null;
const load = () => (real ??= require("../../../../node_modules/tr46/index.js"));

export function toASCII(domain, options = {}) {
  if (!options.useSTD3ASCIIRules && !options.verifyDNSLength && /^[\x00-\x7f]*$/.test(domain) && !/(^|\.)xn--/i.test(domain)) {
    return domain.toLowerCase();
  }
  return load().toASCII(domain, options);
}

export function toUnicode(domain, options = {}) {
  return load().toUnicode(domain, options);
}
