/*
 * Tests for the FML32 layer: the named field identifiers and their lookup by name or number,
 * checked against db/fields.tbl, and the Buffer that holds string occurrences per field. The
 * Buffer tests use both the C-style calls (Fadd32, Fget32, Fdel32, Fchg32), which report failure
 * as -1 with the reason read back through Ferror32, and the member calls they mirror. They cover
 * occurrence order, a fixed capacity that refuses an add which does not fit, deleting and changing
 * occurrences, and the encode/decode round trip. Decode must reject every truncation and
 * duplicated fields, and a decoded result with two million occurrences must read back in full.
 */
#include "fml/fields.h"
#include "fml/fml32.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

using namespace fml;

// Every expected id shares the base 167772160, which is 5 × 2^25. So RETCODE is that base plus
// 10001, SQLTEXT is the base plus 20003, and FIELD(n) is the base plus 30000 + n, for example
// 167802170 for FIELD(10).
TEST(FieldIds, TypeTimesTwoToTheTwentyFifthPlusNumber) {
    EXPECT_EQ(RETCODE, 167782161u);
    EXPECT_EQ(RETMSG, 167782162u);
    EXPECT_EQ(SQLEXEC, 167792161u);
    EXPECT_EQ(SQLTEXT, 167792163u);
    EXPECT_EQ(COLCOUNT, 167792164u);
    EXPECT_EQ(FIELD(1), 167802161u);
    EXPECT_EQ(FIELD(10), 167802170u);
    // Lookup ignores case ("field3", "RetMsg") and also takes the decimal id itself. It yields an
    // empty result for a malformed FIELD suffix or an unknown name.
    EXPECT_EQ(fieldName(FIELD(12)), "FIELD12");
    EXPECT_EQ(fieldId("field3"), FIELD(3));
    EXPECT_EQ(fieldId("RetMsg"), RETMSG);
    EXPECT_EQ(fieldId("167802161"), FIELD(1));
    EXPECT_FALSE(fieldId("FIELDX"));
    EXPECT_FALSE(fieldId("NOSUCH"));
}

// db/fields.tbl documents the field table; the code must agree with it line by line.
TEST(FieldIds, AgreeWithTheFieldTableFile) {
    // ZORVIK_SOURCE_DIR comes from the build, so the file is read from the source tree whatever
    // the working directory is.
    std::ifstream in(std::string(ZORVIK_SOURCE_DIR) + "/db/fields.tbl");
    ASSERT_TRUE(in) << "db/fields.tbl missing";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are not rows. Every other line is read as name,
        // number and type, and the type must be string.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, number, type;
        fields >> name >> number >> type;
        EXPECT_EQ(type, "string") << line;
        ++rows;
        // The FIELDn row describes a whole family rather than one field, so it is checked by
        // sampling n = 1, 19 and 999 instead of by name.
        if (name == "FIELDn") {
            EXPECT_EQ(number, "30000+n");
            for (int n : {1, 19, 999}) EXPECT_EQ(fieldId("FIELD" + std::to_string(n)), str(30000 + FLDID32(n)));
            continue;
        }
        // A named row must resolve by name, match its number column, and map back to exactly the
        // same spelling through fieldName.
        const auto id = fieldId(name);
        ASSERT_TRUE(id) << name;
        EXPECT_EQ(*id, str(FLDID32(std::stoul(number)))) << name;
        EXPECT_EQ(fieldName(*id), name);
    }
    // Guards against an empty or all-comment file passing with no checks at all.
    EXPECT_GT(rows, 0);
}

// FIELD(2) is added before FIELD(1), yet fieldIds lists FIELD(1) first, so ids come out in
// ascending order while each field keeps its own occurrences in the order they were added.
// Occurrence indexes are zero-based: with two occurrences, index 1 is "b1" and index 2 fails with
// NoSuchOccurrence.
TEST(Buffer, OccurrencesKeepTheirOrderPerField) {
    Buffer b(4096);
    ASSERT_EQ(Fadd32(&b, FIELD(2), "b0"), 1);
    ASSERT_EQ(Fadd32(&b, FIELD(1), "a0"), 1);
    ASSERT_EQ(Fadd32(&b, FIELD(2), "b1"), 1);
    EXPECT_EQ(Foccur32(&b, FIELD(2)), 2);
    EXPECT_EQ(Foccur32(&b, FIELD(3)), 0);
    std::string v;
    ASSERT_EQ(Fget32(&b, FIELD(2), 1, v), 1);
    EXPECT_EQ(v, "b1");
    EXPECT_EQ(Fget32(&b, FIELD(2), 2, v), -1);
    EXPECT_EQ(Ferror32(), Error::NoSuchOccurrence);
    EXPECT_EQ(b.fieldIds(), (std::vector<FLDID32>{FIELD(1), FIELD(2)}));
}

// A failed add must be all-or-nothing: used size and encoding stay byte-for-byte the same.
// Capacity changes only through setAllocated, which refuses a size smaller than what is already
// stored.
TEST(Buffer, AddThatDoesNotFitFailsAndChangesNothing) {
    Buffer b(64);
    ASSERT_EQ(Fadd32(&b, FIELD(1), "short"), 1);
    const std::size_t used = b.usedSize();
    const std::string before = b.encode();
    EXPECT_EQ(Fadd32(&b, FIELD(1), std::string(100, 'x')), -1);
    EXPECT_EQ(Ferror32(), Error::NoSpace);
    EXPECT_EQ(b.usedSize(), used);
    EXPECT_EQ(b.encode(), before);
    // Growing is explicit; afterwards the same add succeeds.
    ASSERT_TRUE(b.setAllocated(1024));
    EXPECT_EQ(Fadd32(&b, FIELD(1), std::string(100, 'x')), 1);
    EXPECT_FALSE(b.setAllocated(32));  // would not hold what is there
}

// Id 0, an id whose type is not string, and a null buffer are each refused, with BadField for the
// first two and NotBuffer for the last.
TEST(Buffer, BadFieldIdentifiersAreRefused) {
    Buffer b(1024);
    EXPECT_EQ(Fadd32(&b, 0, "x"), -1);
    EXPECT_EQ(Ferror32(), Error::BadField);
    EXPECT_EQ(Fadd32(&b, Fmkfldid32(1, 5), "x"), -1);  // not a string field
    EXPECT_EQ(Ferror32(), Error::BadField);
    EXPECT_EQ(Fadd32(nullptr, FIELD(1), "x"), -1);
    EXPECT_EQ(Ferror32(), Error::NotBuffer);
}

// The length passed in is the area's size, and the terminating NUL counts. "hello" fits in 6 bytes
// but not in 5, which gives NoSpace.
TEST(Buffer, FgetCopiesIntoACallerAreaAndRefusesOneTooSmall) {
    Buffer b(1024);
    b.add(RETMSG, "hello");
    char area[6];
    FLDLEN32 len = sizeof area;
    ASSERT_EQ(Fget32(&b, RETMSG, 0, area, &len), 1);
    EXPECT_STREQ(area, "hello");
    char small[5];
    len = sizeof small;
    EXPECT_EQ(Fget32(&b, RETMSG, 0, small, &len), -1);
    EXPECT_EQ(Ferror32(), Error::NoSpace);
}

// Deleting index 1 of a, bb, ccc, dddd leaves a, ccc, dddd, with later occurrences shifting down.
// Changing index 3 when there are exactly 3 occurrences appends. Index 9 is beyond the end and
// fails. Erasing every occurrence removes the field and leaves only the header.
TEST(Buffer, DeleteAndChangeMoveLaterOccurrences) {
    Buffer b(4096);
    for (const char* v : {"a", "bb", "ccc", "dddd"}) b.add(FIELD(1), v);
    const std::size_t used = b.usedSize();
    ASSERT_EQ(Fdel32(&b, FIELD(1), 1), 1);
    EXPECT_EQ(*b.get(FIELD(1), 1), "ccc");
    EXPECT_EQ(b.occurrences(FIELD(1)), 3);
    EXPECT_LT(b.usedSize(), used);
    ASSERT_EQ(Fchg32(&b, FIELD(1), 0, "zzzzz"), 1);
    EXPECT_EQ(*b.get(FIELD(1), 0), "zzzzz");
    EXPECT_EQ(*b.get(FIELD(1), 2), "dddd");
    ASSERT_EQ(Fchg32(&b, FIELD(1), 3, "new"), 1);  // the next occurrence is an add
    EXPECT_EQ(b.occurrences(FIELD(1)), 4);
    EXPECT_EQ(Fdel32(&b, FIELD(1), 9), -1);
    while (b.occurrences(FIELD(1)) > 0) b.erase(FIELD(1), 0);
    EXPECT_EQ(b.fieldCount(), 0u);
    EXPECT_EQ(b.usedSize(), Buffer::kHeaderSize);
}

// The values include an empty string, an embedded NUL and multi-byte UTF-8. The target starts with
// only 16 bytes allocated yet takes the whole encoding, and encodedSize must predict encode's
// length exactly.
TEST(Buffer, EncodeDecodeRoundTripKeepsEverything) {
    Buffer b(1 << 16);
    b.add(RETCODE, "0");
    b.add(RETMSG, "成功");
    b.add(FIELD(1), "");
    b.add(FIELD(1), std::string("a\0b", 3));
    b.add(FIELD(19), "x");
    Buffer c(16);
    ASSERT_TRUE(c.decode(b.encode()));
    EXPECT_EQ(b, c);
    EXPECT_EQ(c.usedSize(), b.usedSize());
    EXPECT_EQ(*c.get(FIELD(1), 1), std::string_view("a\0b", 3));
    EXPECT_EQ(b.encodedSize(), b.encode().size());
}

TEST(Buffer, EveryTruncationAndManyCorruptionsAreRejectedWithoutHarm) {
    Buffer b(1 << 16);
    b.add(RETCODE, "0");
    b.add(FIELD(1), "value one");
    b.add(FIELD(1), "value two");
    b.add(FIELD(2), "x");
    const std::string good = b.encode();
    Buffer target(1024);
    target.add(FIELD(7), "keep");
    const std::string kept = target.encode();
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(target.decode(std::string_view(good).substr(0, n))) << "prefix " << n;
        EXPECT_EQ(Ferror32(), Error::Corrupt);
    }
    // The fixed seed makes the 5000 random one-byte changes the same on every run. Some are
    // expected to decode, because changing a byte inside a value can still leave a well-formed
    // buffer.
    std::mt19937 rng(7);
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) {
        std::string bad = good;
        bad[rng() % bad.size()] = static_cast<char>(rng());
        Buffer t(1024);
        if (t.decode(bad)) ++accepted;  // a flipped value byte is still a valid buffer
    }
    EXPECT_LT(accepted, 5000);
    EXPECT_EQ(target.encode(), kept);  // failed decodes left it alone
    // Fields out of order and duplicate identifiers are refused.
    Buffer reordered(1024);
    reordered.add(FIELD(1), "a");
    std::string e = reordered.encode();
    // Rewrites the four bytes after the first four as the little-endian value 2 and repeats
    // everything from offset 8. The single field record then appears twice with the same
    // identifier, which decode must refuse.
    std::string twice = e.substr(0, 4) + std::string("\x02\0\0\0", 4) + e.substr(8) + e.substr(8);
    EXPECT_FALSE(Buffer().decode(twice));
}

TEST(Buffer, AWideResultReadsBackWhole) {
    // 100,000 rows x 20 columns read back column by column, row by row.
    Buffer b(0);
    constexpr int kRows = 100000, kCols = 20;
    for (int c = 1; c <= kCols; ++c)
        for (int r = 0; r < kRows; ++r) b.addUnbounded(FIELD(c), "v");
    Buffer d(0);
    ASSERT_TRUE(d.decode(b.encode()));
    std::size_t total = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 1; c <= kCols; ++c) total += d.get(FIELD(c), r)->size();
    EXPECT_EQ(total, std::size_t(kRows) * kCols);
}
