// Byte codecs of the page: the screen as an indexed PNG (as `sigma400 run -o` writes it) and
// the script as a URL fragment, both through the browser's own deflate.
"use strict";

const Codec = (() => {
  async function pipe(bytes, stream) {
    const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await out.arrayBuffer());
  }

  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });

  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }

  // A 4-bit palette PNG of `pixels` (width x height values 0-15, row by row) with the colours
  // of `palette` (16 RGBA quadruples): the palette index of a pixel is its value.
  async function encodePng(pixels, width, height, palette) {
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header.set([4, 3, 0, 0, 0], 8); // bit depth 4, palette colour, deflate, no filter, no interlace
    const stride = 1 + Math.ceil(width / 2);
    const raw = new Uint8Array(stride * height);
    for (let y = 0; y < height; y++) {
      // Filter type 0, then two pixels to a byte, the left one in the high nibble.
      for (let x = 0; x < width; x++) {
        raw[y * stride + 1 + (x >> 1)] |= x & 1 ? pixels[y * width + x] : pixels[y * width + x] << 4;
      }
    }
    const data = await pipe(raw, new CompressionStream("deflate"));
    const parts = [
      new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk("IHDR", header),
      chunk("PLTE", Uint8Array.from({ length: 48 }, (_, i) => palette[4 * Math.floor(i / 3) + (i % 3)])),
      chunk("IDAT", data),
      chunk("IEND", new Uint8Array(0)),
    ];
    return new Blob(parts, { type: "image/png" });
  }

  function toBase64Url(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  function fromBase64Url(text) {
    const plain = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    return Uint8Array.from(plain, (c) => c.charCodeAt(0));
  }

  // The fragment that holds `script`: "#z=" and the deflated UTF-8 text in base64url.
  async function scriptToFragment(script) {
    const packed = await pipe(new TextEncoder().encode(script), new CompressionStream("deflate-raw"));
    return "#z=" + toBase64Url(packed);
  }

  // The most a link's script may inflate to. A short link can hold gigabytes of text;
  // inflating stops at this size, before the text is held.
  const MAX_SCRIPT_BYTES = 8 << 20;

  const tooLarge = () => new Error(`its script is larger than the ${MAX_SCRIPT_BYTES >> 20} MiB the page ` +
    "takes from a link; save the script as a file and run it with sigma400 run");

  // Inflates `packed`, refusing it as soon as it passes MAX_SCRIPT_BYTES.
  async function inflate(packed) {
    const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate-raw")).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      let chunk;
      try {
        chunk = await reader.read();
      } catch {
        throw new Error("the link's script is damaged (it does not inflate)");
      }
      if (chunk.done) break;
      size += chunk.value.length;
      if (size > MAX_SCRIPT_BYTES) {
        reader.cancel().catch(() => {});
        throw tooLarge();
      }
      parts.push(chunk.value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  // The script a fragment holds, or null when it holds none. Besides the page's own "#z=",
  // "#s=" takes the script as plain percent-encoded text, for links written by hand. A
  // fragment that cannot be decoded, or holds more than MAX_SCRIPT_BYTES, throws, with the
  // reason.
  async function scriptFromFragment(hash) {
    const fragment = hash.startsWith("#") ? hash.slice(1) : hash;
    if (fragment.startsWith("s=")) {
      const text = decodeURIComponent(fragment.slice(2));
      // Bytes of UTF-8, as the limit says: never fewer than the UTF-16 units, at most three
      // for each.
      if (text.length > MAX_SCRIPT_BYTES) throw tooLarge();
      if (3 * text.length > MAX_SCRIPT_BYTES && new TextEncoder().encode(text).length > MAX_SCRIPT_BYTES) {
        throw tooLarge();
      }
      return text;
    }
    if (!fragment.startsWith("z=")) return null;
    let packed;
    try {
      packed = fromBase64Url(fragment.slice(2));
    } catch {
      throw new Error("the link's script is not valid base64url");
    }
    return new TextDecoder().decode(await inflate(packed));
  }

  return { encodePng, scriptToFragment, scriptFromFragment, MAX_SCRIPT_BYTES };
})();
