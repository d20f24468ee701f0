#pragma once

#include "gui/GuiExport.h"

// DES block cipher (one 8-byte block at a time, electronic code book) for the remote framebuffer's VNC
// authentication. Key bits are taken from each key byte least significant bit first, which is how that
// authentication feeds a password into DES; a standard DES key works after reversing the bits of every byte.
//
// There is one key schedule for the whole process: load it with deskey or usekey, transform blocks with des, and
// wipe it with clearkey as soon as the blocks are done. GUI thread only.
class CN_GUI_EXPORT DES
{
public:
    static constexpr short encrypt = 0;
    static constexpr short decrypt = 1;

    // Builds the 16-round schedule from 8 key bytes; mode 0 encrypts, 1 decrypts (subkeys in reverse order).
    static void deskey(const unsigned char* key, short mode);
    // Loads a schedule of 32 words, as cpkey gives it.
    static void usekey(const unsigned long* from);
    // Copies the current schedule out (32 words).
    static void cpkey(unsigned long* into);
    // Overwrites the current schedule with zeros, so that no key material stays in memory.
    static void clearkey();
    // Transforms one 8-byte block with the current schedule; in and out may be the same buffer.
    static void des(const unsigned char* in, unsigned char* out);
};
