// 2040112, 2040204-2040233 business-volume statistics (TfrmnewfunallTwo, TFrmacceptdelmovTwo, ...)
//
// The statistics screens of the halls built on StatReport: each class names its screen and
// gives its StatDef (template, source, layout); docs/reports.md tells what each counts.
#pragma once

#include "statreport.h"

// Forward declaration is enough because this header holds only QComboBox pointers (cbkind,
// CBProducttype); the full type is needed only where those members are used.
class QComboBox;

// 2040112 异常工单查询 (TForm1)
class TForm1 : public reports::StatReport {
    Q_OBJECT
public:
    // With the nullptr default the widget has no Qt parent, so whoever creates it without one must
    // also delete it.
    explicit TForm1(QWidget* parent = nullptr);
    // Def is static, so the screen's StatDef can be read without building the widget; this screen
    // is the only one here that carries two such definitions.
    static reports::StatDef Def();            // 异常工单查询 (F1Bookviphs)
    static reports::StatDef ContinuousDef();  // 连续定单查询 (F1BookVI1)
protected:
    // Overrides StatReport's run step; the private members below are what this screen has beyond
    // the base: a kind picker and two workbook views.
    void runReport() override;

private:
    // Default member initialisers keep these pointers null until the constructor assigns them, so
    // a nullptr check means something before then.
    QComboBox* cbkind = nullptr;
    // Two workbook views, named like the workbooks noted beside Def and ContinuousDef.
    ui::WorkbookView* F1BookVI1 = nullptr;
    ui::WorkbookView* F1Bookviphs = nullptr;
};

// 2040204 来电显示受理量统计 (TfrmnewfunallTwo)
class TfrmnewfunallTwo : public reports::StatReport {
    Q_OBJECT
public:
    // Like every class here except TForm1, TFrmacceptdelmovTwo and TFrmBMBackoutReson, this screen
    // declares only a constructor and a static Def, so the run step and other hooks are
    // StatReport's own.
    explicit TfrmnewfunallTwo(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040205 装/拆/移受理量统计 (TFrmacceptdelmovTwo)
class TFrmacceptdelmovTwo : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmacceptdelmovTwo(QWidget* parent = nullptr);
    static reports::StatDef Def();
    // The product rows of the template, in order (R5C1 .. R18C1).
    static const QStringList& ProductRows();

protected:
    // Overrides StatReport's run step; ProductRows returns a const reference, so callers read one
    // shared list, and R5C1 through R18C1 spans fourteen product rows.
    void runReport() override;
};

// 2040206 拆机统计报表 (TFrmdelreport)
class TFrmdelreport : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmdelreport(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040207 小灵通业务量统计 (TFrmPhsAccept)
class TFrmPhsAccept : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmPhsAccept(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040208 小灵通机型出售量统计 (TFrmphsmachineTwo)
class TFrmphsmachineTwo : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmphsmachineTwo(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040209 小灵通租机统计 (TFrmphslease)
class TFrmphslease : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmphslease(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040210 撤机原因统计报表 (TFrmdelcauseTwo)
class TFrmdelcauseTwo : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmdelcauseTwo(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040211 各受理点业务量统计 (TFrmAcceptEachsite)
class TFrmAcceptEachsite : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmAcceptEachsite(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040212 客服中心业务量统计报表 (TFrmAcceptserv)
class TFrmAcceptserv : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmAcceptserv(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040213 注销工单查询统计 (TFrmLogoutDetail)
class TFrmLogoutDetail : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmLogoutDetail(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040214 优惠类型统计 (TFrmFavourTypeTwo)
class TFrmFavourTypeTwo : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmFavourTypeTwo(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040215 优惠退费详情统计 (TFrmFavourreturn)
class TFrmFavourreturn : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmFavourreturn(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040216 宽带发展量统计 (TFrmWideDevelop)
class TFrmWideDevelop : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmWideDevelop(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040217 客服中心业务量统计之二 (TFrmAcceptServTwo)
class TFrmAcceptServTwo : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmAcceptServTwo(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040218 新装电话办来显统计 (TFrmnewfundial)
class TFrmnewfundial : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmnewfundial(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040219 宽带包年业务量统计 (TFrmAdslStat)
class TFrmAdslStat : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmAdslStat(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040220 新装电话办来显统计竣工量 (TFrmnewfundialover)
class TFrmnewfundialover : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmnewfundialover(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040221 关联号充值查询统计 (TFrmPhsChZhi)
class TFrmPhsChZhi : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmPhsChZhi(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040222 撤机原因统计 (TFrmBMBackoutReson)
class TFrmBMBackoutReson : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmBMBackoutReson(QWidget* parent = nullptr);
    static reports::StatDef Def();

protected:
    // Overrides StatReport's show hook; along with TForm1, this is one of two screens here with a
    // picker of its own, and readRows depends on CBProducttype's choice.
    void FormShow() override;
    // The service's rows, kept to the chosen 产品大类 (all without a choice).
    std::optional<QList<QStringList>> readRows() override;

private:
    // readRows returns std::optional, so an empty optional is a different outcome from an optional
    // holding no rows.
    QComboBox* CBProducttype = nullptr;
};

// 2040223 10060业务量统计 (TFrm10060)
class TFrm10060 : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrm10060(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040225 小灵通业务综合统计报表（增值业务） (TFrmfrmphsZengZhi)
class TFrmfrmphsZengZhi : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFrmfrmphsZengZhi(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040227 小灵通业务综合统计报表 (Tfrmphsreport)
class Tfrmphsreport : public reports::StatReport {
    Q_OBJECT
public:
    explicit Tfrmphsreport(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040232 东营预交款统计报表 (TFormYjk)
class TFormYjk : public reports::StatReport {
    Q_OBJECT
public:
    explicit TFormYjk(QWidget* parent = nullptr);
    static reports::StatDef Def();
};

// 2040233 灵通悦铃代理发展统计 (Tfrmxiaolingtong)
class Tfrmxiaolingtong : public reports::StatReport {
    Q_OBJECT
public:
    explicit Tfrmxiaolingtong(QWidget* parent = nullptr);
    // Every class here carries Q_OBJECT, so this header must pass through moc; a new screen needs
    // the macro too if it uses signals, slots or qobject_cast.
    static reports::StatDef Def();
};
