/*
 * Implements the DES block cipher around one key schedule shared by its methods. deskey expands an
 * 8-byte key into sixteen 48-bit subkeys, or usekey loads a saved schedule; des then takes a block
 * through the initial permutation, sixteen rounds and the final permutation. The direction is
 * fixed when the schedule is built, so des itself has no mode. S-boxes and round permutation are
 * merged at compile time into look-up tables, while the other permutations run bit by bit.
 */
#include "gui/Rfb/DES.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Bit positions count from 1 at the most significant bit, as the DES tables do.
constexpr std::array<std::uint8_t, 64> initialPermutation {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19,
    11, 3, 61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// Widens 32 bits to 48 by repeating the edge bits of each group of four: 4 and 5 appear twice, and
// the ends wrap round to 32 and 1.
constexpr std::array<std::uint8_t, 48> expansion {32, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 12, 13, 12, 13, 14,
    15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr std::array<std::uint8_t, 32> roundPermutation {16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10, 2,
    8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25};

// Positions 8, 16 and so on up to 64 are absent. As deskey reverses each byte first, the bit left
// out is the top bit of each key byte.
constexpr std::array<std::uint8_t, 56> keyChoice1 {57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18, 10, 2, 59, 51,
    43, 35, 27, 19, 11, 3, 60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22, 14, 6, 61, 53, 45, 37,
    29, 21, 13, 5, 28, 20, 12, 4};

constexpr std::array<std::uint8_t, 48> keyChoice2 {14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10, 23, 19, 12, 4, 26, 8, 16,
    7, 27, 20, 13, 2, 41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, so after the last round both halves are back where they started.
constexpr std::array<std::uint8_t, 16> keyRotations {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each box: four rows of sixteen, row chosen by the outer input bits, column by the inner four.
constexpr std::uint8_t substitutionBoxes[8][64]
    = {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7, 0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8, 4,
           1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0, 15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13},
        {15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10, 3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5, 0,
            14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15, 13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9},
        {10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8, 13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1, 13,
            6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7, 1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12},
        {7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15, 13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9, 10,
            6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4, 3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14},
        {2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9, 14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6, 4,
            2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14, 11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3},
        {12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11, 10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8, 9,
            14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6, 4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13},
        {4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1, 13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6, 1,
            4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2, 6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12},
        {13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2, 7,
            11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8, 2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}};

// Builds the result from its top bit down, each entry naming the input bit that comes next. With
// inBits 32, entry 1 shifts by 31 and reads the most significant bit, entry 32 shifts by 0.
// Entries must lie between 1 and inBits; the N result bits end up right-aligned.
template <std::size_t N>
constexpr std::uint64_t permute(std::uint64_t in, int inBits, const std::array<std::uint8_t, N>& table)
{
    std::uint64_t out = 0;
    for (std::uint8_t position : table) {
        out = (out << 1) | ((in >> (inBits - position)) & 1U);
    }
    return out;
}

// The table must hold each of 1 to 64 exactly once. The initial permutation begins with 58, so
// inverse[57] becomes 1: what moved from place 58 to place 1 goes back.
constexpr std::array<std::uint8_t, 64> invert(const std::array<std::uint8_t, 64>& table)
{
    std::array<std::uint8_t, 64> inverse {};
    for (std::size_t i = 0; i < table.size(); ++i) {
        inverse[table[i] - 1] = static_cast<std::uint8_t>(i + 1);
    }
    return inverse;
}

constexpr std::array<std::uint8_t, 64> finalPermutation = invert(initialPermutation);

// Each S-box already followed by the round permutation, so a round is eight look-ups and ORs.
using CombinedBoxes = std::array<std::array<std::uint32_t, 64>, 8>;

constexpr CombinedBoxes combineBoxes()
{
    CombinedBoxes boxes {};
    for (int box = 0; box < 8; ++box) {
        for (int input = 0; input < 64; ++input) {
            // Input 27 is 011011 in binary: the outer bits 0 and 1 give row 1, the inner 1101
            // gives column 13.
            const int row = ((input >> 4) & 2) | (input & 1);
            const int column = (input >> 1) & 0xF;
            // Box 0 lands in the top four bits (shift 28) and box 7 in the lowest four (shift 0).
            // The outputs share no bits, even after the permutation, so OR can join them.
            const std::uint64_t output = std::uint64_t {substitutionBoxes[box][row * 16 + column]} << (28 - 4 * box);
            boxes[box][input] = static_cast<std::uint32_t>(permute(output, 32, roundPermutation));
        }
    }
    return boxes;
}

constexpr CombinedBoxes combinedBoxes = combineBoxes();

// Round r uses words 2r (the 24 subkey bits for S-boxes 1 to 4) and 2r + 1 (S-boxes 5 to 8).
unsigned long keySchedule[32];

// Reads from the lowest bit and pushes each one up, so 0x01 becomes 0x80.
unsigned char reverseBits(unsigned char byte)
{
    unsigned char reversed = 0;
    for (int bit = 0; bit < 8; ++bit) {
        reversed = static_cast<unsigned char>((reversed << 1) | ((byte >> bit) & 1U));
    }
    return reversed;
}

std::uint32_t roundFunction(std::uint32_t right, unsigned long high, unsigned long low)
{
    // The two 24-bit words join into one 48-bit subkey, matching the width of the expanded half.
    const std::uint64_t mixed = permute(right, 32, expansion) ^ ((std::uint64_t {high} << 24) | low);
    std::uint32_t out = 0;
    for (int box = 0; box < 8; ++box) {
        // Six-bit groups are taken from the top: box 0 shifts by 42, box 7 by 0.
        out |= combinedBoxes[box][(mixed >> (42 - 6 * box)) & 0x3F];
    }
    return out;
}

} // namespace

void DES::deskey(const unsigned char* key, short mode)
{
    std::uint64_t keyBits = 0;
    for (int i = 0; i < 8; ++i) {
        keyBits = (keyBits << 8) | reverseBits(key[i]);
    }
    const std::uint64_t chosen = permute(keyBits, 64, keyChoice1);
    constexpr std::uint32_t mask28 = 0x0FFFFFFF;
    std::uint32_t c = static_cast<std::uint32_t>(chosen >> 28) & mask28;
    std::uint32_t d = static_cast<std::uint32_t>(chosen) & mask28;
    for (int round = 0; round < 16; ++round) {
        const int shift = keyRotations[round];
        // Rotates within 28 bits: what is pushed past the top returns at the bottom, and the mask
        // drops the overflow.
        c = ((c << shift) | (c >> (28 - shift))) & mask28;
        d = ((d << shift) | (d >> (28 - shift))) & mask28;
        const std::uint64_t subkey = permute((std::uint64_t {c} << 28) | d, 56, keyChoice2);
        // For decryption the first subkey goes to slot 15 and the last to slot 0. A mode other
        // than decrypt gives the encryption order.
        const int slot = mode == decrypt ? 15 - round : round;
        keySchedule[2 * slot] = static_cast<unsigned long>((subkey >> 24) & 0xFFFFFF);
        keySchedule[2 * slot + 1] = static_cast<unsigned long>(subkey & 0xFFFFFF);
    }
}

// A saved schedule carries its direction with it, so no mode is needed here.
void DES::usekey(const unsigned long* from)
{
    std::memcpy(keySchedule, from, sizeof keySchedule);
}

void DES::cpkey(unsigned long* into)
{
    // The target needs room for 32 unsigned longs, whose size in bytes depends on the platform.
    std::memcpy(into, keySchedule, sizeof keySchedule);
}

void DES::clearkey()
{
    // Writing through volatile keeps the compiler from dropping these stores as having no later
    // reader.
    volatile unsigned long* words = keySchedule;
    for (std::size_t i = 0; i < 32; ++i) {
        words[i] = 0;
    }
}

void DES::des(const unsigned char* in, unsigned char* out)
{
    // The whole block is read before the first output byte is written, which is what lets in and
    // out be the same buffer.
    std::uint64_t block = 0;
    for (int i = 0; i < 8; ++i) {
        block = (block << 8) | in[i];
    }
    block = permute(block, 64, initialPermutation);
    std::uint32_t left = static_cast<std::uint32_t>(block >> 32);
    std::uint32_t right = static_cast<std::uint32_t>(block);
    for (int round = 0; round < 16; ++round) {
        const std::uint32_t next = left ^ roundFunction(right, keySchedule[2 * round], keySchedule[2 * round + 1]);
        left = right;
        right = next;
    }
    // The halves are not swapped back after the last round.
    block = permute((std::uint64_t {right} << 32) | left, 64, finalPermutation);
    // Filled from the last byte backwards, since the lowest eight bits belong at the end of the
    // big-endian block.
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(block);
        block >>= 8;
    }
}
