// StaticData.bin: written from the server's parameter table, read back by parameter id.
#include "entry_support.h"

#include "gateway/staticdata.h"

#include <gtest/gtest.h>

using TGloble::ParamRow;
using TGloble::StaticData;
using TGloble::StaticDataError;

namespace {

// Each test starts with no table loaded and a fresh StaticData.bin exported from its own server.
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

// Rows come back in list order and only for an exact id, with blanks around it ignored: " 059 "
// finds 059, while "06" finds nothing. size() counts rows held, 3 + 2 + 1 = 6, so the inactive row
// is not among them.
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
    // A tab, a newline, a bar, quotes and CJK text must all survive encodeStaticData and LoadBytes
    // unchanged.
    server::StaticRow odd{"100", "a\tb", "line\nbreak | \"quoted\" 名称"};
    StaticData::LoadBytes(QByteArray::fromStdString(server::encodeStaticData({odd})));
    EXPECT_EQ(StaticData::rows("100"), QList<ParamRow>({{"a\tb", "line\nbreak | \"quoted\" 名称"}}));
}

TEST_F(StaticDataTest, DamagedFilesAreRefusedAndTheTableHeldStays) {
    StaticData::Load(file);
    const QByteArray good = entrytest::readFile(file);
    struct Damaged {
        const char* what;
        QByteArray bytes;
        QString reason;
    };
    // good.left(6) keeps the magic plus two bytes, too few for a row count. Cutting three bytes
    // breaks the last of six rows. The last case keeps the magic, writes a far larger count into
    // the four bytes after it and keeps the rest.
    const QList<Damaged> damaged = {
        {"empty", QByteArray(), "文件不以 \"ZSD1\" 开头"},
        {"other magic", "ZSD2" + good.mid(4), "文件不以 \"ZSD1\" 开头"},
        {"no row count", good.left(6), "缺少行数"},
        {"cut inside a row", good.left(good.size() - 3), "第 6 行（共 6 行）不完整"},
        {"a byte too many", good + 'x', "最后一行之后多出 1 个字节"},
        {"more rows announced", good.left(4) + QByteArray("\xff\xff\xff\x0f", 4) + good.mid(8),
         "文件声明有 268435455 行，长度却不够"},
    };
    for (const Damaged& d : damaged) {
        SCOPED_TRACE(d.what);
        entrytest::writeFile(file, d.bytes);
        try {
            StaticData::Load(file);
            ADD_FAILURE() << "no error";
        } catch (const StaticDataError& e) {
            EXPECT_EQ(e.message().toStdString(),
                      ("参数表文件 " + file + " 已损坏：" + d.reason + "。请运行 ./run demo 生成该文件，或用 zorvik-server "
                       "--db 数据库文件 --export-static " + file + " 从数据库导出。")
                          .toStdString());
        }
        // Each refused file leaves the table loaded before the loop in place.
        EXPECT_EQ(StaticData::rows("066").size(), 3);
    }
}

TEST_F(StaticDataTest, AMissingFileSaysWhichFileAndHowToMakeIt) {
    try {
        StaticData::Load(file + ".missing");
        FAIL() << "no error";
    } catch (const StaticDataError& e) {
        EXPECT_EQ(e.message().toStdString(),
                  ("找不到参数表文件 " + file + ".missing。请运行 ./run demo 生成该文件，或用 zorvik-server --db 数据库文件 "
                   "--export-static " + file + ".missing 从数据库导出。")
                      .toStdString());
    }
    // SetUp unloaded the table, so a failed load leaves none.
    EXPECT_FALSE(StaticData::Loaded());
}

}  // namespace
