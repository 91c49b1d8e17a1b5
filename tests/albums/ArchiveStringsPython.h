#pragma once
// The strings of the class library's archive written by a Python script of a test, as an
// outside check of the record files: s8 the 8-bit form (length byte, escaping to 16
// bits), s16 the Unicode form behind its marker.
namespace kv::test {

constexpr const char* kArchiveStringsPython = R"PY(
import struct, sys
def s8(t):
    b = t.encode('cp1252')
    if len(b) < 255: return bytes([len(b)]) + b
    return b'\xff' + struct.pack('<H', len(b)) + b
def s16(t):
    b = t.encode('utf-16-le')
    return b'\xff' + struct.pack('<H', 0xFFFE) + bytes([len(b) // 2]) + b
)PY";

}  // namespace kv::test
