/*
 * Checks that TalvexImage behaves as a value whose copies share one sample buffer. Sharing is
 * proved by comparing the addresses behind getData() and getBearings(), and independence by
 * assigning a new image to one holder and reading the other. Moves must hand over the same buffer.
 */
#include "talvex/TalvexImage.h"

#include <gtest/gtest.h>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

using CorvaneNerith::Talvex::TalvexImage;

// std::vector moves its elements on growth only if their move constructor is noexcept; otherwise
// it copies copyable ones.
static_assert(std::is_nothrow_move_constructible_v<TalvexImage>);
static_assert(std::is_nothrow_move_assignable_v<TalvexImage>);

namespace {

TalvexImage smallImage(std::uint8_t fill)
{
    // The 6 samples are width 2 times height 3, all with the given value, so images made with
    // different fills can be told apart.
    return TalvexImage(2, 3, 10.0, 50.0, 750000.0, {-100, 100}, std::vector<std::uint8_t>(6, fill));
}

TEST(TalvexImage, DefaultImageIsEmpty)
{
    const TalvexImage image;
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getHeight(), 0);
    EXPECT_EQ(image.getRange(), 0.0);
    EXPECT_EQ(image.getGain(), 0.0);
    EXPECT_EQ(image.getFrequency(), 0.0);
    EXPECT_TRUE(image.getBearings().empty());
    EXPECT_TRUE(image.getData().empty());
}

TEST(TalvexImage, StoresWhatItIsGiven)
{
    // Not checked against width x height: the image is a plain carrier.
    const TalvexImage image(3, 4, 2.5, 12.0, 1200000.0, {7}, {1, 2});
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 4);
    EXPECT_EQ(image.getRange(), 2.5);
    EXPECT_EQ(image.getGain(), 12.0);
    EXPECT_EQ(image.getFrequency(), 1200000.0);
    EXPECT_EQ(image.getBearings(), std::vector<std::int16_t> {7});
    EXPECT_EQ(image.getData(), (std::vector<std::uint8_t> {1, 2}));
}

// A copy reads as the original and shares its samples instead of copying them; replacing either leaves the other
// as it was.
TEST(TalvexImage, CopiesShareTheSamplesAndStayIndependent)
{
    const TalvexImage original = smallImage(1);
    TalvexImage copy(original);
    EXPECT_EQ(copy.getData().data(), original.getData().data()) << "a copy must not copy the samples";
    EXPECT_EQ(copy.getBearings().data(), original.getBearings().data());
    EXPECT_EQ(copy.getWidth(), 2);
    EXPECT_EQ(copy.getFrequency(), 750000.0);

    copy = smallImage(9);
    // The assignment must let go of the shared buffer instead of writing into it, or the original
    // would read 9 as well.
    EXPECT_EQ(original.getData(), std::vector<std::uint8_t>(6, 1));
    EXPECT_EQ(copy.getData(), std::vector<std::uint8_t>(6, 9));

    TalvexImage assigned;
    assigned = original;
    EXPECT_EQ(assigned.getData().data(), original.getData().data());
    const TalvexImage& alias = assigned;
    // A self-assignment through a reference: letting go of the old samples before taking the new
    // ones would lose them.
    assigned = alias;
    EXPECT_EQ(assigned.getData(), std::vector<std::uint8_t>(6, 1));

    // The last holder of the samples keeps them after the others have gone.
    std::optional<TalvexImage> first = smallImage(3);
    const TalvexImage second = *first;
    first.reset();
    EXPECT_EQ(second.getData(), std::vector<std::uint8_t>(6, 3));
}

TEST(TalvexImage, MoveTransfersSamplesAndSourceCanBeReassigned)
{
    TalvexImage source = smallImage(4);
    const std::uint8_t* samples = source.getData().data();
    TalvexImage target(std::move(source));
    EXPECT_EQ(target.getData().data(), samples) << "a move must not copy the samples";

    // source is only assigned to after the move; the test makes no claim about what it reads as in
    // between.
    source = smallImage(5);
    EXPECT_EQ(source.getData(), std::vector<std::uint8_t>(6, 5));

    TalvexImage other = smallImage(6);
    other = std::move(target);
    EXPECT_EQ(other.getData().data(), samples);
    EXPECT_EQ(other.getWidth(), 2);

    TalvexImage last = std::move(other);
    other = last;
    EXPECT_EQ(other.getData(), last.getData());
}

} // namespace
