#pragma once
// The primitives of the PDF standard security handler: the MD5 digest and the RC4
// stream cipher, and the 32-byte padding string of the password algorithms.
#include <cstddef>
#include <cstdint>

namespace PDF {

// MD5 digest of a byte range that the object does not own.
class CMD5 {
 public:
  CMD5() = default;
  CMD5(const void* data, int length) { SetData(data, length); }
  virtual ~CMD5() = default;

  void SetData(const void* data, int length);
  // Computes the digest of the data afresh on every call.
  const uint8_t* GetDigest();

 private:
  bool m_computed = false;
  uint8_t m_digest[16] = {};
  const uint8_t* m_data = nullptr;
  int m_length = 0;
};

// RC4 state: the permutation and the two running indices.
struct tRC4State {
  uint8_t s[256];
  uint8_t i;
  uint8_t j;
};

// The key is used cyclically whatever its length; an empty key leaves the identity state.
void RC4Init(const uint8_t* key, int keyLength, tRC4State& state);
// Encrypts or decrypts in place; the indices carry on between calls.
void RC4Crypt(uint8_t* data, int length, tRC4State& state);

// The padding string that passwords are filled up with to 32 bytes.
extern const uint8_t kPasswordPadding[32];

}  // namespace PDF
