// GBK (a superset of GB2312) to Unicode and UTF-8, for the names that QR codes
// in the MECARD form carry. Plain functions without state; none allocates, ends
// its output with a NUL or checks the size of its output: the caller gives room
// for 2 bytes per input byte (gb2unicode) and 3 bytes per code point
// (unicode2utf8).
#pragma once

#include <cstdint>

#define GB2312_TABLE_SIZE 21243

// lead byte, trail byte, code point low byte, code point high byte; sorted by
// code point (U+3000 .. U+FFE5).
extern const unsigned char giGB2312[GB2312_TABLE_SIZE][4];

// Code point of a two-byte code given as lead + 256 * trail; 0xFFFF when absent.
uint16_t getun(uint16_t code);
// Two-byte code (lead + 256 * trail) of a code point; 0xFFFF when absent.
uint16_t getgb(uint16_t codePoint);

// GBK bytes to code points; returns the number of code points written. A lead
// byte in the last position is paired with the byte after the input (callers
// end the input with a NUL), which yields 0xFFFF.
int gb2unicode(uint16_t* out, const unsigned char* in, int n);
// Code points to UTF-8 (one to three bytes each); returns the bytes written.
int unicode2utf8(unsigned char* out, const uint16_t* in, int n);
// The inverse of gb2unicode: a code point below 0x80 is one byte, any other is
// its two-byte code (0xFF 0xFF when absent). n is the count of code points.
int unicode2gb(unsigned char* out, const uint16_t* in, int n);
