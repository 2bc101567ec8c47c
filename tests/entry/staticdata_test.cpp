// StaticData.bin: written from the server's parameter table, read back by parameter id.
#include "entry_support.h"

#include "gateway/staticdata.h"

#include <gtest/gtest.h>

using TGloble::ParamRow;
using TGloble::StaticData;
using TGloble::StaticDataError;

namespace {

class StaticDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticData::Unload();
        file = QString::fromStdString(testsupport::makeTempDir()) + "/StaticData.bin";
        entrytest::exportStaticData(server, file);
    }
    void TearDown() override { StaticData::Unload(); }

    testsupport::TestServer server{entrytest::paramsOptions()};
    QString file;
};

TEST_F(StaticDataTest, RowsOfAParameterInListOrder) {
    StaticData::Load(file);
    EXPECT_EQ(StaticData::rows("066"),
              QList<ParamRow>({{"01", "营业前台收费"}, {"02", "下月收取"}, {"03", "装维收费"}}));  // inactive '09' left out
    EXPECT_EQ(StaticData::rows(" 059 "), QList<ParamRow>({{"1", "现金"}, {"2", "支票"}}));
    EXPECT_EQ(StaticData::rows("057"), QList<ParamRow>({{"X", ""}}));
    EXPECT_TRUE(StaticData::rows("999").isEmpty());
    EXPECT_TRUE(StaticData::rows("06").isEmpty());
    EXPECT_EQ(StaticData::size(), 6);
}

TEST_F(StaticDataTest, TextsKeepEveryCharacter) {
    server::StaticRow odd{"100", "a\tb", "line\nbreak | \"quoted\" 名称"};
    StaticData::LoadBytes(QByteArray::fromStdString(server::encodeStaticData({odd})));
    EXPECT_EQ(StaticData::rows("100"), QList<ParamRow>({{"a\tb", "line\nbreak | \"quoted\" 名称"}}));
}

TEST_F(StaticDataTest, DamagedFilesAreRefusedAndTheTableHeldStays) {
    StaticData::Load(file);
    const QByteArray good = entrytest::readFile(file);
    const QList<QPair<const char*, QByteArray>> damaged = {
        {"empty", QByteArray()},
        {"other magic", "ZSD2" + good.mid(4)},
        {"no row count", good.left(6)},
        {"cut inside a row", good.left(good.size() - 3)},
        {"a byte too many", good + 'x'},
        {"more rows announced", good.left(4) + QByteArray("\xff\xff\xff\x0f", 4) + good.mid(8)},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        EXPECT_THROW(StaticData::LoadBytes(bytes), StaticDataError);
        EXPECT_EQ(StaticData::rows("066").size(), 3);
    }
}

TEST_F(StaticDataTest, AMissingFileSaysWhichFile) {
    try {
        StaticData::Load(file + ".missing");
        FAIL() << "no error";
    } catch (const StaticDataError& e) {
        EXPECT_TRUE(e.message().contains("StaticData.bin.missing")) << e.message().toStdString();
    }
    EXPECT_FALSE(StaticData::Loaded());
}

}  // namespace
