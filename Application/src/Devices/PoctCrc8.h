// CRC-8 of every board link (measuring board, service port, power board):
// polynomial 0x31 processed reflected (0x8C), initial value 0, no final XOR.
// The peers compute the same check, so the table must never change.
#pragma once

// The CRC of the bytes (taken unsigned); 0 for a null pointer or no bytes.
unsigned char DoCRC8(const char* data, unsigned int length);
