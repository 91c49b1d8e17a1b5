/*
 * Computes MD5 digests and the RC4 stream cipher, the building blocks of password encryption in
 * PDF. For a digest, SetData notes the input and GetDigest runs it through Md5Block in 64-byte
 * blocks, padding the last. For the cipher, RC4Init mixes the key into a state that RC4Crypt then
 * advances as it changes the data in place. The two halves share no state.
 */
#include "output/pdf/PDFSecurity.h"

#include <cstring>
#include <utility>

namespace PDF {

const uint8_t kPasswordPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                      0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                      0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

namespace {

constexpr uint32_t kMd5Shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32)
constexpr uint32_t kMd5Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// The count must be from 1 to 31, as a shift by 32 is undefined; the table above stays within 4 to
// 23.
uint32_t Md5Rotate(uint32_t x, uint32_t c) { return (x << c) | (x >> (32 - c)); }

void Md5Block(const uint8_t* block, uint32_t h[4]) {
  uint32_t m[16];
  // Words are assembled low byte first by shifts, so the result does not depend on the machine's
  // byte order.
  for (int k = 0; k < 16; ++k)
    m[k] = uint32_t(block[4 * k]) | (uint32_t(block[4 * k + 1]) << 8) | (uint32_t(block[4 * k + 2]) << 16) |
           (uint32_t(block[4 * k + 3]) << 24);
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
  for (uint32_t i = 0; i < 64; ++i) {
    uint32_t f, g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    const uint32_t next = d;
    d = c;
    c = b;
    b = b + Md5Rotate(a + f + kMd5Sine[i] + m[g], kMd5Shift[i]);
    a = next;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
}

}  // namespace

void CMD5::SetData(const void* data, int length) {
  // Only the pointer is kept, so the data must stay alive and unchanged until GetDigest has run. A
  // negative length counts as 0.
  m_data = static_cast<const uint8_t*>(data);
  m_length = length < 0 ? 0 : length;
  m_computed = false;
}

const uint8_t* CMD5::GetDigest() {
  // Each call starts again from these initial values and overwrites m_digest, so a pointer
  // returned earlier shows the new digest.
  uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const size_t length = m_data ? size_t(m_length) : 0;
  size_t full = length / 64;
  for (size_t b = 0; b < full; ++b) Md5Block(m_data + 64 * b, h);
  // The tail, the 0x80 marker, zeros and the bit length fill one or two last blocks.
  uint8_t tail[128] = {};
  const size_t rest = length - 64 * full;
  if (rest) std::memcpy(tail, m_data + 64 * full, rest);
  tail[rest] = 0x80;
  // The marker and the 8-byte length need 9 bytes. With 55 bytes left they end exactly at 64; with
  // 56 a second block is needed, and the length goes to bytes 120 to 127.
  const size_t tailBlocks = rest < 56 ? 1 : 2;
  const uint64_t bits = uint64_t(length) * 8;
  for (int k = 0; k < 8; ++k) tail[64 * tailBlocks - 8 + k] = uint8_t(bits >> (8 * k));
  for (size_t b = 0; b < tailBlocks; ++b) Md5Block(tail + 64 * b, h);
  for (int k = 0; k < 4; ++k)
    for (int n = 0; n < 4; ++n) m_digest[4 * k + n] = uint8_t(h[k] >> (8 * n));
  m_computed = true;
  return m_digest;
}

void RC4Init(const uint8_t* key, int keyLength, tRC4State& state) {
  for (int n = 0; n < 256; ++n) state.s[n] = uint8_t(n);
  state.i = 0;
  state.j = 0;
  if (!key || keyLength <= 0) return;
  uint8_t j = 0;
  for (int n = 0; n < 256; ++n) {
    // The uint8_t cast does the arithmetic modulo 256, which keeps the index inside the table; a
    // key shorter than 256 bytes repeats.
    j = uint8_t(j + state.s[n] + key[n % keyLength]);
    std::swap(state.s[n], state.s[j]);
  }
}

void RC4Crypt(uint8_t* data, int length, tRC4State& state) {
  // The indexes are carried over in the state, so consecutive calls continue one key stream.
  // Decrypting uses the same function, but needs a state freshly set up with the same key.
  uint8_t i = state.i, j = state.j;
  for (int n = 0; n < length; ++n) {
    i = uint8_t(i + 1);
    j = uint8_t(j + state.s[i]);
    std::swap(state.s[i], state.s[j]);
    data[n] ^= state.s[uint8_t(state.s[i] + state.s[j])];
  }
  state.i = i;
  state.j = j;
}

}  // namespace PDF
