// The screen driver and the replay script on a screen built here: every command, the
// transcript of message boxes, print jobs and files, a modal dialog worked by the script, and
// the errors that stop a replay.
#include "ui/cursor.h"
#include "ui/driver/replay.h"
#include "ui/workbookview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

using ui::driver::Replay;
using ui::driver::ReplayServices;

namespace {

// Lets only digits through, as the numeric input filters of the screens do.
class DigitsOnly : public QObject {
protected:
    // A key press is swallowed only when its text starts with a printable non-digit. Control keys
    // and all other events pass through, so "12ab34" typed into the field becomes "1234".
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const QString t = static_cast<QKeyEvent*>(e)->text();
        return !t.isEmpty() && t[0].isPrint() && !t[0].isDigit();
    }
};

// Every control has an object name that the replay script uses to address it. The Align and
// HeightFrom properties come back in the SCREEN line as align=top and height=ClientHeight.
// WA_DeleteOnClose makes the script's close free the screen, and one test checks this.
class TFrmSample : public QWidget {
    Q_OBJECT
public:
    TFrmSample() {
        setObjectName("FrmSample");
        setWindowTitle("样例");
        setAttribute(Qt::WA_DeleteOnClose);
        setProperty("Align", "top");
        setProperty("HeightFrom", "ClientHeight");
        auto* l = new QVBoxLayout(this);
        // The lambda names the widget, appends it to the column layout and returns the same typed
        // pointer, so the caller can keep configuring it.
        auto add = [&](auto* w, const char* name) {
            w->setObjectName(name);
            l->addWidget(w);
            return w;
        };
        num = add(new QLineEdit, "Edtnum");
        num->installEventFilter(new DigitsOnly);
        out = add(new QLineEdit, "Edtro");
        out->setReadOnly(true);
        connect(num, &QLineEdit::returnPressed, this, [this] { out->setText("enter:" + num->text()); });
        auto* pay = add(new QComboBox, "cbpaytype");
        // The first two entries put 80 spaces between the text and its code. "choose cbpaytype 支票"
        // still matches the second entry, and its dump shows the full text and index 1, while "01"
        // matches the third entry exactly.
        pay->addItems({"现金" + QString(80, ' ') + "1", "支票" + QString(80, ' ') + "2", "01"});
        add(new QCheckBox("申请单号:"), "chkaskid");
        auto* group = add(new QGroupBox("打印方式"), "grpmode");
        auto* gl = new QVBoxLayout(group);
        for (auto [name, text] : {std::pair{"rbOne", "按定单号"}, std::pair{"rbTwo", "按申请单号"}}) {
            auto* r = new QRadioButton(text, group);
            r->setObjectName(name);
            // Only rbOne starts checked, so checking rbOne off is an error until another button of
            // the group is chosen.
            r->setChecked(QString(name) == "rbOne");
            gl->addWidget(r);
        }
        auto* tabs = add(new QTabWidget, "PageControl1");
        tabs->addTab(new QWidget, "查询(&Q)");
        auto* page2 = new QWidget;
        auto* onPage2 = new QPushButton("第二页", page2);
        onPage2->setObjectName("BitBtnpage2");
        connect(onPage2, &QPushButton::clicked, this, [this] { out->setText("page2"); });
        tabs->addTab(page2, "明细");
        list = add(new QTreeWidget, "listvw");
        list->setHeaderLabels({"定单号", "金额", "代码"});
        // Column 2 is hidden from view but still appears in every dumped row, as in "| A".
        list->hideColumn(2);
        new QTreeWidgetItem(list, {"012612000001", "250.00", "A"});
        new QTreeWidgetItem(list, {"012612000002", "720.00", "B"});
        // A single click reports column 0 of the row. A double click reports the clicked column:
        // "dblclick listvw 0 1" gives "dbl:250.00".
        connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { out->setText("row:" + i->text(0)); });
        connect(list, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* i, int c) { out->setText("dbl:" + i->text(c)); });
        auto* popup = new QMenu(this);
        popup->setObjectName("PopupMenu1");
        QAction* del = popup->addAction("删除(&D)");
        del->setObjectName("N1");
        // The deleted row is the current one. After the double click on row 0, that is
        // 012612000001, so only 012612000002 is dumped afterwards.
        connect(del, &QAction::triggered, this, [this] { delete list->currentItem(); });
        // The disabled entry gives the error case that checks a disabled menu entry.
        popup->addAction("修改")->setEnabled(false);

        // Three boxes in a row. The script must queue its answers before the click, and they are
        // used in order: "answer Yes" for the question, then the quoted text for the input, which
        // keeps its spaces. The last box gets no answer and takes its default, OK.
        connect(add(new QPushButton("查询(&Q)"), "BitBtnquery"), &QPushButton::clicked, this, [this] {
            if (ui::dialogs().message(this, "系统提示", "是否查询?", ui::Icon::Question, ui::Buttons::YesNo) != ui::Button::Yes)
                return;
            if (auto v = ui::dialogs().input(this, "提示", "请输入工资号")) out->setText(*v);
            ui::dialogs().message(this, "系统提示", "查询完成", ui::Icon::Information);
        });
        // Font, document name and text position all come back in the transcript as PRINT and TEXT
        // lines, with the inner quotes escaped.
        connect(add(new QPushButton("打印(&P)"), "BitBtnprint"), &QPushButton::clicked, this, [] {
            ui::printing().setFont({"宋体", 12, true});
            ui::printing().beginDoc("发票");
            ui::printing().textOut(100, 200, "合计：\"五十\"元");
            ui::printing().endDoc();
        });
        connect(add(new QPushButton("保存(&S)"), "BitBtnsave"), &QPushButton::clicked, this, [] {
            // The script's "file" line answers this dialog with a path. The write is then
            // announced, which adds the FILE line after FILEDIALOG.
            if (auto f = ui::fileDialogs().saveFile(nullptr, "另存为", "Text (*.txt)|*.txt")) {
                QFile file(f->path);
                if (file.open(QIODevice::WriteOnly)) file.write("x");
                ui::announceFileWritten(f->path);
            }
        });
        // These two buttons exist only for the error cases on disabled and hidden controls.
        add(new QPushButton("不可用"), "BitBtndisabled")->setEnabled(false);
        add(new QPushButton("隐藏"), "BitBtnhidden")->hide();
        connect(add(new QPushButton("优惠"), "BitBtndialog"), &QPushButton::clicked, this, [this] {
            // exec runs a nested event loop, and the script's following lines work the dialog
            // inside it. If the script ends with the dialog still open, the replay dismisses it.
            // The dialog is then not accepted, and Edtro stays empty.
            QDialog d(this);
            d.setObjectName("TFrmselfavour");
            auto* edit = new QLineEdit(&d);
            edit->setObjectName("EdtFavour");
            auto* ok = new QPushButton("确定", &d);
            ok->setObjectName("BitBtnok");
            connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
            if (d.exec() == QDialog::Accepted) out->setText(edit->text());
        });
        // Work that keeps the operator's input back while it turns the event loop, as a
        // report's select does before its progress box shows.
        connect(add(new QPushButton("统计"), "BitBtnwork"), &QPushButton::clicked, this, [this] {
            // Input is held back for 150 ms while events still run. The next script line ("dump
            // Edtro") has to wait, and it sees "done".
            ui::HoldInput held;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 150) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            out->setText("done");
        });
        // Only the two cells that were set are dumped, as "R1C1" and "R2C3" lines.
        auto* book = add(new ui::WorkbookView, "F1Book");
        book->workbook().setText(1, 1, "营收报表");
        book->workbook().setNumber(2, 3, 12.5);
    }
    QLineEdit* num;
    QLineEdit* out;
    QTreeWidget* list;
};

struct Outcome {
    int rc;
    QStringList transcript;
    QString error;
};

class DriverTest : public ::testing::Test {
protected:
    // The sink collects every transcript line. In host.open, code "1" builds and shows a new
    // sample screen. Code "3" reports an error and opens nothing. Any other code opens nothing
    // without an error, which the replay records as SCREEN none.
    Outcome run(const QString& script) {
        QStringList lines;
        auto sink = [&lines](const QString& l) { lines << l; };
        ReplayServices services(sink);
        services.install();
        Replay::Host host;
        host.open = [this](const QString& code, const QStringList&, QString* error) -> QWidget* {
            if (code == "3") *error = "'3' went wrong";
            if (code != "1") return nullptr;
            screen = new TFrmSample;
            screen->show();
            return screen;
        };
        Replay replay(host, services, sink);
        const int rc = replay.run(script);
        return {rc, lines, replay.errorText()};
    }
    // The QPointer is null once the screen has freed itself, and deleting a null pointer does
    // nothing.
    void TearDown() override { delete screen.data(); }

    QPointer<TFrmSample> screen;
    // The temporary directory holds the file that the save button writes.
    QTemporaryDir dir;
};

TEST_F(DriverTest, AWholeSession) {
    const QString saved = dir.filePath("out.txt");
    const Outcome r = run(QStringLiteral(R"(# a session on the sample screen
open 1
set Edtnum 12ab34
dump Edtnum
enter Edtnum
dump Edtro
choose cbpaytype 支票
dump cbpaytype
choose cbpaytype "01"
dump cbpaytype
check chkaskid on
dump chkaskid
choose grpmode 按申请单号
dump rbTwo
choose PageControl1 明细
click BitBtnpage2
dump Edtro
dump listvw
choose listvw 1
dump Edtro
dblclick listvw 0 1
dump Edtro
menu PopupMenu1 删除
dump listvw
answer Yes
answer "  88001 "
click BitBtnquery
dump Edtro
click BitBtnprint
file %1 1
click BitBtnsave
click BitBtndialog
set EdtFavour 九折
click BitBtnok
dump Edtro
dump F1Book
open 2
close
)").arg(saved));
    ASSERT_EQ(r.rc, 0) << r.error.toStdString();
    const QStringList want = {
        R"(SCREEN TFrmSample "样例" align=top height=ClientHeight)",
        R"(DUMP Edtnum "1234")",
        R"(DUMP Edtro "enter:1234")",
        "DUMP cbpaytype \"支票" + QString(80, ' ') + "2\" 1",
        R"(DUMP cbpaytype "01" 2)",
        "DUMP chkaskid on",
        "DUMP rbTwo on",
        R"(DUMP Edtro "page2")",
        "DUMP listvw 2 rows",
        "012612000001 | 250.00 | A",
        "012612000002 | 720.00 | B",
        R"(DUMP Edtro "row:012612000002")",
        R"(DUMP Edtro "dbl:250.00")",
        "DUMP listvw 1 rows",
        "012612000002 | 720.00 | B",
        R"(MSG question "系统提示" "是否查询?" -> Yes)",
        R"(INPUT "提示" "请输入工资号" -> "  88001 ")",
        R"(MSG information "系统提示" "查询完成" -> OK (default))",
        R"(DUMP Edtro "  88001 ")",
        "PRINT 发票",
        R"(TEXT 100 200 "合计：\"五十\"元" 宋体 12 bold)",
        R"(FILEDIALOG save "另存为" -> ")" + saved + "\"",
        "FILE " + saved,
        R"(DUMP Edtro "九折")",
        "DUMP F1Book 2 cells",
        "R1C1 营收报表",
        "R2C3 12.5",
        "SCREEN none",
    };
    EXPECT_EQ(r.transcript.join("\n").toStdString(), want.join("\n").toStdString());
    // The close on the screen only posts its deletion, so deferred deletes are run here before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen.isNull());  // closed, and freed itself
}

TEST_F(DriverTest, AFailedOpenIsInTheTranscriptAndEndsTheRun) {
    const Outcome r = run("open 2\n\nopen 3\nopen 1\n");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.error.toStdString(), "line 3: open 3: '3' went wrong");
    EXPECT_EQ(r.transcript.join("\n").toStdString(), "SCREEN none\nERROR '3' went wrong");
    EXPECT_TRUE(screen.isNull());  // the line after it did not run
}

TEST_F(DriverTest, ADialogLeftOpenIsDismissedAtTheEnd) {
    const Outcome r = run("open 1\nclick BitBtndialog\nset EdtFavour 八折\n");
    EXPECT_EQ(r.rc, 0) << r.error.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(screen);
    // The script left the dialog open, so it was dismissed without being accepted, and its text
    // never reached Edtro.
    EXPECT_EQ(screen->out->text(), "");
}

TEST_F(DriverTest, TheNextLineWaitsWhileTheScreenHoldsInputBack) {
    const Outcome r = run("open 1\nclick BitBtnwork\ndump Edtro\n");
    EXPECT_EQ(r.rc, 0) << r.error.toStdString();
    EXPECT_EQ(r.transcript.join("\n").toStdString(), "SCREEN TFrmSample \"样例\" align=top height=ClientHeight\nDUMP Edtro \"done\"");
}

struct ErrorCase {
    const char* line;
    const char* error;
};

// With this overload gtest prints the script line of a failing case.
[[maybe_unused]] void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.line; }

class DriverErrorTest : public DriverTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(DriverErrorTest, StopsTheReplay) {
    const Outcome r = run(QStringLiteral("open 1\n\n%1\ndump Edtro\n").arg(QString::fromUtf8(GetParam().line)));
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.error.toStdString(), GetParam().error);
    EXPECT_EQ(r.transcript.size(), 1) << r.transcript.join("\n").toStdString();  // nothing after the failing line
}

INSTANTIATE_TEST_SUITE_P(
    Errors, DriverErrorTest,
    ::testing::Values(ErrorCase{"frobnicate Edtro", "line 3: unknown command \"frobnicate\""},
                      ErrorCase{"click NoSuch", "line 3: no control \"NoSuch\" on TFrmSample"},
                      ErrorCase{"click BitBtndisabled", "line 3: \"BitBtndisabled\" is disabled"},
                      ErrorCase{"click BitBtnhidden", "line 3: \"BitBtnhidden\" is hidden"},
                      ErrorCase{"set Edtro 1", "line 3: \"Edtro\" is read-only"},
                      ErrorCase{"set chkaskid 1", "line 3: \"chkaskid\" (QCheckBox) takes no text"},
                      ErrorCase{"choose cbpaytype 9", "line 3: \"cbpaytype\" has no entry \"9\""},
                      ErrorCase{"choose cbpaytype 信用卡", "line 3: \"cbpaytype\" has no entry \"信用卡\""},
                      ErrorCase{"check rbOne off", "line 3: \"rbOne\" cannot be turned off: choose another radio button"},
                      ErrorCase{"check chkaskid maybe", "line 3: check needs on or off, not \"maybe\""},
                      ErrorCase{"dblclick listvw 5 0", "line 3: \"listvw\" has no cell at row 5, column 0"},
                      ErrorCase{"dblclick listvw x 0", "line 3: the row must be a number, not \"x\""},
                      ErrorCase{"menu PopupMenu1 修改", "line 3: entry \"修改\" of menu \"PopupMenu1\" is disabled"},
                      ErrorCase{"menu PopupMenu1 打印", "line 3: menu \"PopupMenu1\" has no entry \"打印\""},
                      ErrorCase{"login cityid", "line 3: login needs NAME=VALUE, not \"cityid\""},
                      ErrorCase{"click", "line 3: click needs a control name"}),
    // Test names: the case's number and its command word, e.g. "3_click".
    [](const ::testing::TestParamInfo<ErrorCase>& info) {
        // The command word is the text up to the first space. Case 0, "frobnicate Edtro", is named
        // "0_frobnicate". A bare "click" has no space, so find returns npos and the whole word is
        // kept.
        std::string word = info.param.line;
        word = word.substr(0, word.find(' '));
        return std::to_string(info.index) + "_" + word;
    });

TEST_F(DriverTest, CommandsNeedAnOpenScreen) {
    const Outcome r = run("open 1\nclose\ndump Edtro\n");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.error.toStdString(), "line 3: no screen is open for dump");
}

}  // namespace

#include "driver_test.moc"
