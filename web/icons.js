// Draws the home-screen icon from shapes, as the game builds its world: a gate in gold under a
// crescent, over the dunes at night. Writes icon-192.png and icon-512.png into the given folder.
// usage: node web/icons.js OUT_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const NIGHT_TOP = [27, 33, 54];
const NIGHT_LOW = [59, 44, 42];
const MOON = [241, 230, 207];
const GOLD = [217, 180, 90];
const OPENING = [20, 24, 36];
const DUNE = [201, 164, 106];
const NEAR_DUNE = [169, 131, 79];

const inCircle = (x, y, cx, cy, r) => (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
// An arch: a rectangle whose top is a half circle as wide as it.
const inArch = (x, y, left, right, spring, bottom) => {
  const r = (right - left) / 2;
  return (x >= left && x <= right && y >= spring && y <= bottom) || (y < spring && inCircle(x, y, left + r, spring, r));
};

// The colour at (x, y), both 0..1 from the top left; the last shape that covers it wins.
function colour(x, y) {
  let c = NIGHT_TOP.map((v, i) => v + (NIGHT_LOW[i] - v) * y);
  if (inCircle(x, y, 0.7, 0.26, 0.075) && !inCircle(x, y, 0.735, 0.235, 0.062)) c = MOON;
  if (inArch(x, y, 0.34, 0.66, 0.42, 0.8)) c = GOLD;
  if (inArch(x, y, 0.4, 0.6, 0.48, 0.8)) c = OPENING;
  if (y > 0.75 + 0.035 * Math.sin(x * 6.0)) c = DUNE;
  if (y > 0.84 + 0.03 * Math.sin(x * 4.0 + 1.0)) c = NEAR_DUNE;
  return c;
}

// Four by four samples a pixel for smooth edges.
function draw(size) {
  const rgb = Buffer.alloc(size * size * 3);
  const n = 4;
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < n; ++sy)
        for (let sx = 0; sx < n; ++sx) {
          const c = colour((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size);
          for (let i = 0; i < 3; ++i) sum[i] += c[i];
        }
      for (let i = 0; i < 3; ++i) rgb[(py * size + px) * 3 + i] = Math.round(sum[i] / (n * n));
    }
  }
  return rgb;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, k) => {
  let c = k;
  for (let i = 0; i < 8; ++i) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

function png(size, rgb) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  const rows = Buffer.alloc(size * (size * 3 + 1));
  for (let y = 0; y < size; ++y) rgb.copy(rows, y * (size * 3 + 1) + 1, y * size * 3, (y + 1) * size * 3);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const out = process.argv[2];
if (!out) {
  console.error('usage: node web/icons.js OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });
for (const size of [192, 512]) fs.writeFileSync(path.join(out, `icon-${size}.png`), png(size, draw(size)));
