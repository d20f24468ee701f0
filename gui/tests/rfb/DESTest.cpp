#include "gui/Rfb/DES.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using Block = std::array<unsigned char, 8>;

Block fromHex(const std::string& hex)
{
    Block block {};
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<unsigned char>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    }
    return block;
}

// The cipher reads key bytes least significant bit first; published vectors number key bits the other way.
Block standardKey(Block key)
{
    for (unsigned char& byte : key) {
        unsigned char reversed = 0;
        for (int bit = 0; bit < 8; ++bit) {
            reversed = static_cast<unsigned char>((reversed << 1) | ((byte >> bit) & 1U));
        }
        byte = reversed;
    }
    return key;
}

Block standardKey(const std::string& hex)
{
    return standardKey(fromHex(hex));
}

Block transform(const Block& key, short mode, const Block& in)
{
    Block out {};
    DES::deskey(key.data(), mode);
    DES::des(in.data(), out.data());
    DES::clearkey();
    return out;
}

struct KnownAnswer
{
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published known-answer vectors: the textbook example, the "Now is the time" example, and single-bit plaintext
// and key vectors of the validation suite (these exercise every S-box entry path of the first rounds).
const KnownAnswer knownAnswers[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
};

TEST(DES, KnownAnswersEncryptAndDecrypt)
{
    for (const KnownAnswer& vector : knownAnswers) {
        SCOPED_TRACE(vector.key);
        const Block key = standardKey(vector.key);
        EXPECT_EQ(transform(key, DES::encrypt, fromHex(vector.plain)), fromHex(vector.cipher));
        EXPECT_EQ(transform(key, DES::decrypt, fromHex(vector.cipher)), fromHex(vector.plain));
    }
}

// Alternating encryption and decryption, each block being its own key, reaches a published value after 16 steps;
// a fault anywhere in the tables or the key schedule derails it.
TEST(DES, ChainedSelfKeyedTransformsReachPublishedValue)
{
    Block x = fromHex("9474B8E8C73BCA7D");
    for (int i = 0; i < 16; ++i) {
        x = transform(standardKey(x), i % 2 == 0 ? DES::encrypt : DES::decrypt, x);
    }
    EXPECT_EQ(x, fromHex("1B1A2DDB4C642438"));
}

TEST(DES, ScheduleCopiesRestoreAndClearWipes)
{
    const Block key = standardKey("133457799BBCDFF1");
    DES::deskey(key.data(), DES::encrypt);
    unsigned long saved[32];
    DES::cpkey(saved);
    DES::clearkey();

    unsigned long cleared[32];
    DES::cpkey(cleared);
    for (unsigned long word : cleared) {
        EXPECT_EQ(word, 0UL);
    }

    DES::usekey(saved);
    Block out {};
    const Block plain = fromHex("0123456789ABCDEF");
    DES::des(plain.data(), out.data());
    EXPECT_EQ(out, fromHex("85E813540F0AB405"));
    // In-place transformation.
    Block inPlace = plain;
    DES::des(inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, out);
    DES::clearkey();
}

} // namespace
