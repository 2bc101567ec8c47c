-- Front-office charging database (SQLite form of the back-end tables the module reads and writes).
--
-- Conventions
--   * Table and column names in lower case; the module's SQL may spell them in any case.
--   * Dates and times are TEXT 'YYYY-MM-DD HH:MM:SS' (19 characters), so that text comparison
--     orders them as time and to_date()/to_char() have one form to convert from and to.
--   * Amounts are NUMERIC (two decimals in the data; printed in their shortest form).
--   * Codes that travel as text and may carry leading zeros ("01", "056", site and staff ids,
--     order numbers, flags, attribute strings) are TEXT.
--   * Identifiers that the back end keeps as numbers -- the module wraps them in to_char() or
--     compares them with unquoted numbers (action_type_id, product_id, pack_id, acct_id,
--     user_id, acct_item_type_id, favour ids, pay_record, wf_id ...) -- are INTEGER, so that
--     "order by" sorts them as numbers.  Comparisons with quoted text still match, because the
--     column's affinity converts '5' to 5.
--   * Attribute strings (site_attr, staff attr, product and fee-item attrib) are read character
--     by character with substr(); the positions in use are noted at each column.
--
-- The file is run once, inside one transaction, when the server creates a new database.

---------------------------------------------------------------------------------------------
-- Error texts of the transactional call stages (call log and message boxes)
---------------------------------------------------------------------------------------------

CREATE TABLE tsm_error_message (
    error_id    TEXT PRIMARY KEY,          -- 100000 + stage: 100001 address, 100002 client init,
                                           -- 100003/100004 buffers, 100006 begin, 100008 commit
    error_desc  TEXT
);

---------------------------------------------------------------------------------------------
-- Parameter lists: pickers of every screen, and the rows the client's parameter cache file
-- (StaticData.bin) is made from: parameter id, code, name, in seq order.
---------------------------------------------------------------------------------------------

CREATE TABLE tsm_para_value (
    para_id     TEXT NOT NULL,             -- '056' pay status, '059' payment way, '066' collection
                                           -- way, '080' settlement way, '057' refund reason, ...
    value_id    TEXT NOT NULL,             -- code
    value       TEXT,                      -- name
    seq         INTEGER NOT NULL DEFAULT 0,-- stored order of the list
    state       TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (para_id, value_id)
);
CREATE INDEX tsm_para_value_seq ON tsm_para_value (para_id, seq);

-- Customer-class price parameters of the billing side (fee items by customer class)
CREATE TABLE tin_para_value (
    para_type_id INTEGER NOT NULL,         -- 53: customer class of the user
    value97_1    TEXT NOT NULL,            -- the user's class code (tcm_user.user_chrt)
    value_ask    TEXT,                     -- class value: '01', '02' ...
    value_name   TEXT,
    PRIMARY KEY (para_type_id, value97_1)
);

---------------------------------------------------------------------------------------------
-- Organisation: bureaus, branches, business sites, exchanges, staff, privileges
-- (login context, scope pickers of every report, site checks of the charging screens)
---------------------------------------------------------------------------------------------

CREATE TABLE tsm_site_organ (
    site_id      TEXT PRIMARY KEY,
    site_name    TEXT NOT NULL,
    bureau_id    TEXT,                     -- starts with the city id
    site_type_id TEXT,                     -- '1' branch (processing bureau), '2' business site
    up_site_id   TEXT,                     -- parent branch of a site (report pickers)
    up_psite_id  TEXT,                     -- parent branch of a site (revenue report, follow-up)
    busi_pu_id   TEXT,                     -- '001' business hall, '013' agent hall
    object_id    TEXT,                     -- branch the site belongs to
    city_id      TEXT,
    site_attr    TEXT,                     -- char 5: '1' agent site; char 8: '1' fixed-line
                                           -- prepayment floor 100; char 30: '1' monthly invoice
    state        TEXT NOT NULL DEFAULT '1'
);
CREATE INDEX tsm_site_organ_up ON tsm_site_organ (up_site_id, site_type_id);
CREATE INDEX tsm_site_organ_up_p ON tsm_site_organ (up_psite_id);
CREATE INDEX tsm_site_organ_bureau ON tsm_site_organ (bureau_id, site_type_id);

CREATE TABLE tsm_staff (
    staff_id    TEXT PRIMARY KEY,
    staff_name  TEXT NOT NULL,
    site_id     TEXT,
    bureau_id   TEXT,
    dept_id     TEXT,
    statu       TEXT NOT NULL DEFAULT '1', -- '1' active
    attr        TEXT,                      -- char 14: '1' may add fees to completed orders;
                                           -- char 16: '1' may send the revenue to billing
    password    TEXT,
    login_level TEXT
);
CREATE INDEX tsm_staff_site ON tsm_staff (site_id, statu);
CREATE INDEX tsm_staff_bureau ON tsm_staff (bureau_id, statu);

CREATE TABLE tsm_area_privi (
    staff_id    TEXT NOT NULL,
    area_id     TEXT NOT NULL,             -- a site or branch the staff may report on
    PRIMARY KEY (staff_id, area_id)
);

CREATE TABLE trm_mdf_branch (
    branch_no    TEXT PRIMARY KEY,         -- exchange (MDF branch)
    branch_name  TEXT,
    branch_type  TEXT,                     -- '1' exchange office
    object_id    TEXT,                     -- branch (site id) the exchange belongs to
    city_id      TEXT
);
CREATE INDEX trm_mdf_branch_object ON trm_mdf_branch (object_id);

CREATE TABLE trm_switch (
    switch_id    TEXT PRIMARY KEY,
    switch_name  TEXT,
    branch_no    TEXT
);
CREATE INDEX trm_switch_branch ON trm_switch (branch_no);

-- Invoice note per branch
CREATE TABLE tbm_system (
    object_id   TEXT PRIMARY KEY,
    bill_note   TEXT
);

---------------------------------------------------------------------------------------------
-- Catalogue: products, product types, packages, action types, additional services,
-- fee items, city fee items, operation trees
---------------------------------------------------------------------------------------------

CREATE TABLE tpm_product_type (
    product_type_id   TEXT PRIMARY KEY,
    product_type_name TEXT NOT NULL
);

CREATE TABLE tpm_product (
    product_id      INTEGER PRIMARY KEY,
    product_name    TEXT NOT NULL,
    product_type_id TEXT,
    state           TEXT NOT NULL DEFAULT '1',
    attrib          TEXT                   -- char 9: '1' fixed line, '2' broadband, '3' PHS,
                                           -- '0' other
);

CREATE TABLE tpm_pack (
    pack_id     INTEGER PRIMARY KEY,
    pack_name   TEXT NOT NULL
);

CREATE TABLE tpm_action_type (
    action_type_id   INTEGER PRIMARY KEY,
    action_type_name TEXT NOT NULL
);

CREATE TABLE tpm_serv (
    serv_id     INTEGER PRIMARY KEY,       -- additional service (new function) code
    serv_name   TEXT NOT NULL,
    state       TEXT NOT NULL DEFAULT '1'
);

CREATE TABLE tpm_acct_item_type (
    acct_item_type_id   INTEGER PRIMARY KEY,   -- fee item code: 1001, 1155, 1165 ...
    acct_item_type_name TEXT NOT NULL,
    print_flag          TEXT NOT NULL DEFAULT '1',   -- '1' printed on the invoice
    payment_flag        TEXT NOT NULL DEFAULT '01',  -- default collection way (para 066)
    attrib              TEXT                   -- char 5: '1' may be charged supplementarily;
                                               -- char 6: '1' one-off invoice item;
                                               -- char 8: '1' one-off item of some cities
);

-- Fee items a city offers (supplementary fees, one-off invoices)
CREATE TABLE tpm_city_toll (
    city_id           TEXT NOT NULL,
    acct_item_type_id INTEGER NOT NULL,
    PRIMARY KEY (city_id, acct_item_type_id)
);

-- Price lists of the fee service MBM_04_0028 (docs/services.md).  city_id '00' is the list of
-- every city; a city that has rows of its own for a key uses those instead (the whole list of
-- the key, not item by item).  Each row gives the fee item, its price, whether it is printed
-- on the invoice and its collection way (para 066).
--
-- The fee items an action on a product costs.  old_product_id 0: whatever the previous
-- product; a row for the exact previous product (product changes) takes precedence.
CREATE TABLE tpm_action_toll (
    city_id           TEXT NOT NULL DEFAULT '00',
    action_type_id    INTEGER NOT NULL,
    product_id        INTEGER NOT NULL,
    old_product_id    INTEGER NOT NULL DEFAULT 0,
    acct_item_type_id INTEGER NOT NULL,
    price             NUMERIC NOT NULL,
    print_flag        TEXT NOT NULL DEFAULT '1',
    initial_type_id   TEXT NOT NULL DEFAULT '01',
    PRIMARY KEY (action_type_id, product_id, city_id, old_product_id, acct_item_type_id)
);

-- The fee items of adding (action_flag '1') or removing ('2') an additional service
-- (tpm_serv).  product_id 0: on any product; rows of the exact product take precedence.
-- Items of several services add up into one row per fee item.
CREATE TABLE tpm_serv_toll (
    city_id           TEXT NOT NULL DEFAULT '00',
    serv_id           INTEGER NOT NULL,
    action_flag       TEXT NOT NULL,
    product_id        INTEGER NOT NULL DEFAULT 0,
    acct_item_type_id INTEGER NOT NULL,
    price             NUMERIC NOT NULL,
    print_flag        TEXT NOT NULL DEFAULT '1',
    initial_type_id   TEXT NOT NULL DEFAULT '01',
    PRIMARY KEY (serv_id, action_flag, city_id, product_id, acct_item_type_id)
);

-- Package prices: an order with a package pays the package's price for a fee item instead of
-- the action's price (or pays the item in addition when the action has no such item).
-- action_type_id / product_id 0: any; rows of the exact action and product take precedence.
CREATE TABLE tpm_pack_toll (
    city_id           TEXT NOT NULL DEFAULT '00',
    pack_id           INTEGER NOT NULL,
    action_type_id    INTEGER NOT NULL DEFAULT 0,
    product_id        INTEGER NOT NULL DEFAULT 0,
    acct_item_type_id INTEGER NOT NULL,
    price             NUMERIC NOT NULL,
    print_flag        TEXT NOT NULL DEFAULT '1',
    initial_type_id   TEXT NOT NULL DEFAULT '01',
    PRIMARY KEY (pack_id, city_id, action_type_id, product_id, acct_item_type_id)
);

-- PHS prepaid rules (99-103 of the prepaid-change action 79): the prepaid amount (item 1156)
-- and the granted amount (item 1157) each rule stands for; MBM_06_0011 checks against it.
CREATE TABLE tpm_phs_rule_toll (
    favour_rule_id    INTEGER NOT NULL,
    acct_item_type_id INTEGER NOT NULL,
    amount            NUMERIC NOT NULL,
    PRIMARY KEY (favour_rule_id, acct_item_type_id)
);

-- Business-operation tree of the flow preview
CREATE TABLE tpm_oper_type (
    oper_type_id   INTEGER PRIMARY KEY,
    oper_type_name TEXT NOT NULL
);

CREATE TABLE tpm_oper (
    oper_id        INTEGER PRIMARY KEY,
    oper_name      TEXT NOT NULL,
    action_type_id INTEGER,
    oper_type_id   INTEGER NOT NULL
);
CREATE INDEX tpm_oper_type_idx ON tpm_oper (oper_type_id);

---------------------------------------------------------------------------------------------
-- Discounts: rules, their fee effects, payment plans, exclusions, agreements
-- (charging discounts, discount picker, invoice discount texts, refund collection)
---------------------------------------------------------------------------------------------

CREATE TABLE tpm_favour (
    favour_rule_id   INTEGER NOT NULL,
    favour_rule_name TEXT NOT NULL,
    favour_id        INTEGER,              -- discount (activity) id; 73 = agreement handset gift
    object_id        TEXT NOT NULL,        -- branch the rule belongs to
    eff_date         TEXT,
    exp_date         TEXT,
    note             TEXT,                 -- handset model (term_id) the rule requires
    PRIMARY KEY (favour_rule_id, object_id)
);
CREATE INDEX tpm_favour_favour ON tpm_favour (favour_id);

-- Fee effect of a rule per action, product and fee item
CREATE TABLE tpm_favour_toll (
    favour_rule_id    INTEGER NOT NULL,
    action_type_id    INTEGER NOT NULL,
    product_id        INTEGER NOT NULL,
    old_product_id    INTEGER,
    object_id         TEXT NOT NULL,
    acct_item_type_id INTEGER NOT NULL,
    favour_type       TEXT NOT NULL,       -- '02' fixed price, '03' rate, '06' free, '07' addition
    favour_value      NUMERIC,
    PRIMARY KEY (favour_rule_id, action_type_id, product_id, object_id, acct_item_type_id)
);
CREATE INDEX tpm_favour_toll_ap ON tpm_favour_toll (action_type_id, product_id, object_id);

-- Discount (activity) names per branch
CREATE TABLE tpm_favour_action (
    favour_id    INTEGER NOT NULL,
    object_id    TEXT NOT NULL,
    favour_name  TEXT NOT NULL,
    PRIMARY KEY (favour_id, object_id)
);

-- Payment plans (pay ideas)
CREATE TABLE tpm_pay (
    pay_idea_id   INTEGER PRIMARY KEY,
    pay_idea_name TEXT NOT NULL,
    favour_id     INTEGER,
    pay_idea_type TEXT
);

-- Discount rule / payment plan exclusions per city
CREATE TABLE tpm_favour_mutex (
    city_id           TEXT NOT NULL,
    favour_rule_id    INTEGER NOT NULL,
    mutex_favour_rule INTEGER NOT NULL,    -- the excluded payment plan (tpm_pay.pay_idea_id)
    mutex_type_id     TEXT,
    attrib            TEXT,
    PRIMARY KEY (city_id, favour_rule_id, mutex_favour_rule)
);

-- Customer agreements (protocols) and the agreement objects
CREATE TABLE tpm_newport (
    prot_id        INTEGER PRIMARY KEY,
    object_id      TEXT,
    prot_file_no   TEXT,
    beg_date       TEXT,
    end_date       TEXT,
    note           TEXT,
    port_content   TEXT,
    favour_content TEXT,
    limit_content  TEXT,
    seq            INTEGER
);

CREATE TABLE tpm_portobj (
    prot_id        INTEGER NOT NULL,
    object_id      TEXT NOT NULL,
    port_objname   TEXT,
    prot_signame   TEXT,
    prot_sigphone  TEXT,
    imp_custname   TEXT,
    imp_custphone  TEXT,
    PRIMARY KEY (prot_id, object_id)
);

---------------------------------------------------------------------------------------------
-- Customers, users, accounts
---------------------------------------------------------------------------------------------

CREATE TABLE tcm_cust (
    cust_id        INTEGER PRIMARY KEY,
    cust_name      TEXT NOT NULL,
    cust_card_type TEXT,                   -- para 555
    cust_card_no   TEXT,
    addr           TEXT,
    contact_man    TEXT,
    contact_phone  TEXT,
    city_id        TEXT,
    state          TEXT NOT NULL DEFAULT '1'
);

-- One row per user and order that created or changed it; state '1' is the current row
CREATE TABLE tcm_user (
    user_id        INTEGER NOT NULL,
    ework_id       TEXT NOT NULL,
    cust_id        INTEGER,
    user_name      TEXT,
    num            TEXT,                   -- business (access) number
    product_id     INTEGER,
    action_type_id INTEGER,                -- action of the order of this row
    branch_no      TEXT,                   -- exchange
    user_chrt      TEXT,                   -- customer class (tin_para_value 53)
    user_type      TEXT,                   -- '1' class A (甲), '0' class B (乙)
    addr           TEXT,
    city_id        TEXT,
    open_date      TEXT,
    mature_date    TEXT,                   -- prepaid call fee falls due
    state          TEXT NOT NULL DEFAULT '1',  -- '1' current; '0' replaced; '2' suspended
    finish_flag    TEXT NOT NULL DEFAULT '0',  -- '1' installed
    PRIMARY KEY (user_id, ework_id)
);
CREATE INDEX tcm_user_ework ON tcm_user (ework_id);
CREATE INDEX tcm_user_num ON tcm_user (num, state);

CREATE TABLE tcm_user_his (
    his_id         INTEGER PRIMARY KEY,
    user_id        INTEGER NOT NULL,
    ework_id       TEXT,
    cust_id        INTEGER,
    user_name      TEXT,
    num            TEXT,
    product_id     INTEGER,
    action_type_id INTEGER,
    branch_no      TEXT,
    user_chrt      TEXT,
    user_type      TEXT,
    addr           TEXT,
    city_id        TEXT,
    open_date      TEXT,
    state          TEXT,
    finish_flag    TEXT,
    his_date       TEXT
);
CREATE INDEX tcm_user_his_user ON tcm_user_his (user_id);

CREATE TABLE tcm_acct (
    acct_id     INTEGER PRIMARY KEY,       -- contract (account) number
    acct_name   TEXT NOT NULL,
    cust_id     INTEGER,
    city_id     TEXT,
    state       TEXT NOT NULL DEFAULT '1'
);

CREATE TABLE tcm_user_acct (
    user_id     INTEGER NOT NULL,
    acct_id     INTEGER NOT NULL,
    state       TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (user_id, acct_id)
);
CREATE INDEX tcm_user_acct_acct ON tcm_user_acct (acct_id);

-- Contest departments (staff performance contests)
CREATE TABLE tcm_deposit_class (
    class_id    TEXT PRIMARY KEY,
    class_name  TEXT NOT NULL
);

CREATE TABLE tcm_deposit (
    deposit_id    TEXT PRIMARY KEY,        -- department
    deposit_name  TEXT NOT NULL,
    class_id      TEXT,
    city_id       TEXT,
    object_id     TEXT,
    state         TEXT NOT NULL DEFAULT '1'
);

---------------------------------------------------------------------------------------------
-- Orders: accepted orders (history), orders in progress, resources the orders change
-- (charging order search, invoices, refunds, reports)
---------------------------------------------------------------------------------------------

-- Accepted orders; state '1' is the valid row of an order
CREATE TABLE tbm_oper_his (
    ework_id        TEXT NOT NULL,         -- order number (starts with the city id)
    ask_id          TEXT,                  -- application number (orders of one application)
    city_id         TEXT,
    object_id       TEXT,                  -- branch
    site_id         TEXT,                  -- accepting site
    staff_id        TEXT,                  -- accepting staff
    user_id         INTEGER,
    cust_id         INTEGER,
    action_type_id  INTEGER,
    product_id      INTEGER,
    old_product_id  INTEGER,
    pack_id         INTEGER,
    protocol_id     INTEGER,               -- customer agreement (tpm_newport.prot_id)
    sub_oper_id     TEXT,                  -- business type
    user_name       TEXT,
    addr            TEXT,
    sel_num         TEXT,                  -- business number
    old_num         TEXT,
    pay_status      TEXT NOT NULL DEFAULT '0', -- para 056: 0 unpaid ... 6 free
    pay_method      TEXT,                  -- para 059
    initial_type_id TEXT,                  -- para 066
    install_flag    TEXT,                  -- '9' cancelled; '8' with materials fee
    complete_flag   TEXT NOT NULL DEFAULT '0', -- '1' completed
    total_fee       NUMERIC,
    accept_date     TEXT,
    finish_date     TEXT,
    contact_man     TEXT,
    contact_phone   TEXT,
    note            TEXT,
    state           TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (ework_id, state)
);
-- The charging search keys: order number (the primary key), application number, business
-- number, and the city's valid rows (action type with product or package; user names).
-- The keyed indexes carry city and state, so that the planner always prefers them to the city's.
CREATE INDEX tbm_oper_his_ask ON tbm_oper_his (ask_id, city_id, state);
CREATE INDEX tbm_oper_his_num ON tbm_oper_his (sel_num, city_id, state);
CREATE INDEX tbm_oper_his_city ON tbm_oper_his (city_id, state, product_id);
-- The user-name substring search scans the city's names in this index, not its rows.
CREATE INDEX tbm_oper_his_name ON tbm_oper_his (city_id, state, user_name);
CREATE INDEX tbm_oper_his_accept ON tbm_oper_his (accept_date);
CREATE INDEX tbm_oper_his_site ON tbm_oper_his (site_id, accept_date);
CREATE INDEX tbm_oper_his_staff ON tbm_oper_his (staff_id, accept_date);

-- Orders in progress (same columns plus the order's work flags)
CREATE TABLE tbm_oper_list (
    ework_id        TEXT NOT NULL,
    ask_id          TEXT,
    city_id         TEXT,
    object_id       TEXT,
    site_id         TEXT,
    staff_id        TEXT,
    user_id         INTEGER,
    cust_id         INTEGER,
    action_type_id  INTEGER,
    product_id      INTEGER,
    old_product_id  INTEGER,
    pack_id         INTEGER,
    protocol_id     INTEGER,
    sub_oper_id     TEXT,
    user_name       TEXT,
    addr            TEXT,
    sel_num         TEXT,
    old_num         TEXT,
    pay_status      TEXT NOT NULL DEFAULT '0',
    pay_method      TEXT,
    initial_type_id TEXT,
    install_flag    TEXT,
    complete_flag   TEXT NOT NULL DEFAULT '0',
    change_sound    TEXT,                  -- '1' the order changes the number
    third_note      TEXT,                  -- number-change notice: '01' 10, '02' 30, '03' 60 yuan
    total_fee       NUMERIC,
    accept_date     TEXT,
    note            TEXT,
    state           TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (ework_id, state)
);
CREATE INDEX tbm_oper_list_ask ON tbm_oper_list (ask_id);
CREATE INDEX tbm_oper_list_num ON tbm_oper_list (sel_num);
CREATE INDEX tbm_oper_list_protocol ON tbm_oper_list (protocol_id);

-- Additional services an order adds ('1') or removes ('2')
CREATE TABLE tbm_newfun_info (
    ework_id    TEXT NOT NULL,
    newfunc_id  TEXT NOT NULL,
    action_flag TEXT NOT NULL,
    state       TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (ework_id, newfunc_id)
);

-- Functions held by users (voice mail transfer 9156/9157, reverse polarity 9029 ...)
CREATE TABLE tbm_newfun_reso (
    ework_id    TEXT NOT NULL,
    newfunc_id  TEXT NOT NULL,
    user_id     INTEGER,
    action_flag TEXT,                      -- '1' install, '2' removal
    state       TEXT NOT NULL DEFAULT '1',
    oper_date   TEXT,
    PRIMARY KEY (ework_id, newfunc_id)
);

-- Service attributes of an order (the business number of a broadband account change ...)
CREATE TABLE tbm_serv_attrib (
    ework_id    TEXT NOT NULL,
    serv_id     TEXT NOT NULL DEFAULT '0',
    attrib_one  TEXT,
    attrib_two  TEXT,
    PRIMARY KEY (ework_id, serv_id)
);

-- Resource change of an order: the user it concerns
CREATE TABLE tbm_reso_change (
    ework_id    TEXT NOT NULL,
    user_id     INTEGER NOT NULL,
    state       TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (ework_id, user_id)
);

-- Guarantees held by broadband users
CREATE TABLE tbm_assure_reso (
    user_id     INTEGER NOT NULL,
    product_id  INTEGER NOT NULL,
    assure_cash NUMERIC,
    state       TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (user_id, product_id)
);

-- Other network resources of an order (green channel accounts ...)
CREATE TABLE tbm_net_other_reso (
    ework_id    TEXT NOT NULL,
    acct_name   TEXT NOT NULL,
    state       TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (ework_id, acct_name)
);

-- Penalties owed at removal
CREATE TABLE tbm_break_cash (
    user_id     INTEGER NOT NULL,
    break_cash  NUMERIC,
    note        TEXT,
    state       TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (user_id)
);

-- Handset terminals: types, models, handsets held by users
CREATE TABLE tbm_terminal_type (
    term_type      TEXT NOT NULL,
    term_type_name TEXT NOT NULL,
    product_id     INTEGER NOT NULL DEFAULT 0,
    city_id        TEXT NOT NULL,
    PRIMARY KEY (term_type, city_id)
);

CREATE TABLE tbm_terminal (
    term_id      TEXT NOT NULL,
    term_name    TEXT NOT NULL,
    term_type    TEXT,
    product_id   INTEGER NOT NULL DEFAULT 0,
    city_id      TEXT NOT NULL,
    mess_flag    TEXT,                     -- '1' supports short messages
    sms_language TEXT,                     -- '1' Chinese, '2' English, other: other languages
    cmode_flag   TEXT,                     -- '1' supports internet access
    price        NUMERIC,
    PRIMARY KEY (term_id, city_id)
);

CREATE TABLE tbm_terminal_reso (
    term_reso_id INTEGER PRIMARY KEY,
    user_id      INTEGER,
    ework_id     TEXT,
    num          TEXT,
    city_id      TEXT,
    term_id      TEXT,
    come_from    TEXT,                     -- para 054
    color_id     TEXT,                     -- para 055
    gift_name    TEXT,
    note         TEXT,
    state        TEXT NOT NULL DEFAULT '1'
);
CREATE INDEX tbm_terminal_reso_user ON tbm_terminal_reso (user_id);
CREATE INDEX tbm_terminal_reso_num ON tbm_terminal_reso (num);

-- Removals, their reasons, cancelled orders, sales history
CREATE TABLE tvlbm_del_reason (
    del_reason_id   TEXT PRIMARY KEY,
    del_reason_name TEXT NOT NULL
);

CREATE TABLE tbm_reso_del (
    ework_id      TEXT PRIMARY KEY,
    user_id       INTEGER,
    del_reason_id TEXT,
    del_date      TEXT,
    state         TEXT NOT NULL DEFAULT '1'
);

CREATE TABLE tbm_cancle_info (
    ework_id         TEXT PRIMARY KEY,
    product_id       INTEGER,
    action_type_id   INTEGER,
    user_name        TEXT,
    addr             TEXT,
    accept_date      TEXT,
    accept_site_id   TEXT,
    cancle_date      TEXT,
    cancle_site_id   TEXT,
    cancle_staff_id  TEXT,
    city_id          TEXT
);

CREATE TABLE tbm_sale_his (
    sale_id        INTEGER PRIMARY KEY,
    ework_id       TEXT NOT NULL,
    product_id     INTEGER,
    action_type_id INTEGER,
    site_id        TEXT,
    oper_date      TEXT,
    state          TEXT
);
CREATE INDEX tbm_sale_his_ework ON tbm_sale_his (ework_id);

---------------------------------------------------------------------------------------------
-- Charges: fee rows, payment records, deposits, extended payments, data-product fees,
-- invoices printed (charging, invoices, refunds, supplementary fees, revenue reports)
---------------------------------------------------------------------------------------------

-- Fee rows of an order, one per fee item and payment (refunds are negative rows)
CREATE TABLE tbm_pay_info (
    pay_info_id     INTEGER PRIMARY KEY,
    ework_id        TEXT NOT NULL,
    ask_id          TEXT,
    user_id         INTEGER,
    sel_num         TEXT,
    city_id         TEXT,
    pay_record      INTEGER NOT NULL DEFAULT 1,  -- payment number of the order (tbm_pay_record)
    pay_sub_id      INTEGER NOT NULL,            -- fee item (tpm_acct_item_type)
    must_cash       NUMERIC,                     -- amount due
    favour_cash     NUMERIC,                     -- discount
    pay_sub_cash    NUMERIC,                     -- amount received
    initial_type_id TEXT,                        -- collection way (para 066)
    print_flag      TEXT,
    state           TEXT NOT NULL DEFAULT '0',   -- '1' paid, '0' unpaid
    payee_id        TEXT,                        -- staff who collected
    pay_site_id     TEXT,                        -- site where collected
    pay_date        TEXT,
    note            TEXT
);
CREATE INDEX tbm_pay_info_ework ON tbm_pay_info (ework_id);
CREATE INDEX tbm_pay_info_date ON tbm_pay_info (pay_date);
CREATE INDEX tbm_pay_info_site ON tbm_pay_info (pay_site_id, pay_date);

-- Payment records of an order: one per collection ('+') or refund ('-')
CREATE TABLE tbm_pay_record (
    ework_id        TEXT NOT NULL,
    pay_record      INTEGER NOT NULL,
    ask_id          TEXT,
    inout_flag      TEXT NOT NULL DEFAULT '+',
    fact_cash       NUMERIC,
    must_cash       NUMERIC,
    pay_type        TEXT,                    -- payment way (para 059)
    initial_type_id TEXT,                    -- collection way (para 066)
    payee_id        TEXT,
    pay_site_id     TEXT,
    pay_date        TEXT,
    return_reason   TEXT,                    -- para 057
    favour_rule_id  INTEGER,
    state           TEXT NOT NULL DEFAULT '1', -- order's pay status after the record ('5' in doubt)
    note            TEXT,
    PRIMARY KEY (ework_id, pay_record)
);
CREATE INDEX tbm_pay_record_date ON tbm_pay_record (pay_date);

-- Handset deposits and other deposit items taken with an order
CREATE TABLE tbm_phsdeposit (
    ework_id      TEXT NOT NULL,
    seq           INTEGER NOT NULL DEFAULT 1,
    charge_sub    INTEGER NOT NULL,         -- fee item (1155 handset deposit)
    charge_money  NUMERIC,
    charge_memo   TEXT,
    state         TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (ework_id, seq)
);

-- Extended payments: fees carried by a user (removal fees, deposits paid under a contract)
CREATE TABLE tbm_extend_pay (
    extend_id   INTEGER PRIMARY KEY,
    user_id     INTEGER,
    ework_id    TEXT,                       -- order or contract number
    city_id     TEXT,
    object_id   TEXT,                       -- branch
    note        TEXT,                       -- fee name
    note_one    TEXT,                       -- fee item code
    note_three  TEXT,                       -- user name or number
    pay_cash    NUMERIC,
    pay_state   TEXT,                       -- '1' paid
    pay_date    TEXT,
    state       TEXT NOT NULL DEFAULT '1'
);
CREATE INDEX tbm_extend_pay_user ON tbm_extend_pay (user_id);
CREATE INDEX tbm_extend_pay_ework ON tbm_extend_pay (ework_id);
CREATE INDEX tbm_extend_pay_num ON tbm_extend_pay (note_three);

-- Fee rows of data products
CREATE TABLE tbm_data_pay_reso (
    ework_id       TEXT NOT NULL,
    charge_item_id INTEGER NOT NULL,
    charge_term    TEXT,                    -- '2' monthly
    pay_cost_plan  TEXT,                    -- settlement way (para 080)
    cli_type       TEXT,
    cli_value      NUMERIC,                 -- threshold ratio
    fact_money     NUMERIC,
    PRIMARY KEY (ework_id, charge_item_id)
);

-- Installment (threshold) arrangements of an account's fee items
CREATE TABLE tbm_acct_threshold (
    threshold_id    INTEGER PRIMARY KEY,
    ework_id        TEXT,
    user_id         INTEGER,
    acct_id         INTEGER,
    acct_item_type_id INTEGER,
    threshold_type  TEXT,                   -- para 089
    threshold       NUMERIC,
    fee_type        TEXT,
    fee_total       NUMERIC,
    part_value      NUMERIC,
    part_unit       TEXT,
    part_count      INTEGER,
    begin_date      TEXT,
    staff_id        TEXT,
    note            TEXT,
    operate_id      TEXT,
    bureau_id       TEXT,
    oper_date       TEXT
);
CREATE INDEX tbm_acct_threshold_ework ON tbm_acct_threshold (ework_id, acct_item_type_id);

-- Amounts of the PHS prepaid rule an order of action 79 changed to (MBM_06_0011): state '1'
-- current, '0' replaced or withdrawn
CREATE TABLE tbm_phs_rule_fee (
    fee_id            INTEGER PRIMARY KEY,
    ework_id          TEXT NOT NULL,
    favour_rule_id    INTEGER NOT NULL,
    acct_item_type_id INTEGER NOT NULL,
    amount            NUMERIC NOT NULL,
    change_mode       TEXT,                  -- '4' a new rule chosen, '3' the old one withdrawn
    state             TEXT NOT NULL DEFAULT '1',
    oper_date         TEXT
);
CREATE INDEX tbm_phs_rule_fee_ework ON tbm_phs_rule_fee (ework_id, state);

-- Invoices printed per order ('1' invoice, '2' handset purchase agreement)
CREATE TABLE tbm_bill_print (
    print_id    INTEGER PRIMARY KEY,
    ework_id    TEXT NOT NULL,
    bill_type   TEXT NOT NULL DEFAULT '1',
    print_flag  TEXT NOT NULL DEFAULT '1',  -- '1' printed, '0' print failed
    site_id     TEXT,
    staff_id    TEXT,
    print_date  TEXT
);
CREATE INDEX tbm_bill_print_ework ON tbm_bill_print (ework_id);

-- One-off invoices (not tied to an order) and deposit refund vouchers
CREATE TABLE tbm_oncebill_print (
    print_id          INTEGER PRIMARY KEY,
    bill_number       TEXT NOT NULL,
    acct_item_type_id INTEGER,
    self_cash         NUMERIC,
    bill_type         TEXT,                 -- '1' normal, '2' exchange, '3' reprint, '4' deposit
    object_id         TEXT,
    site_id           TEXT,
    staff_id          TEXT,
    print_date        TEXT,
    begin_date        TEXT,
    end_date          TEXT,
    user_name         TEXT,
    num               TEXT,
    acct_id           TEXT
);
CREATE INDEX tbm_oncebill_print_bill ON tbm_oncebill_print (bill_number);
CREATE INDEX tbm_oncebill_print_date ON tbm_oncebill_print (print_date);

-- Cash-fee mapping of billing fee items, per city
CREATE TABLE jk_ykhl_97_kmgl (
    sn             INTEGER PRIMARY KEY,
    product_id     INTEGER NOT NULL DEFAULT 0,  -- 0: every product
    action_type_id INTEGER,
    user_type      TEXT,
    cwxm           TEXT,                    -- line of the cash-fee report
    jqxm           INTEGER,                 -- fee item
    agio_flag      TEXT,                    -- '1' discounted fee
    flag           TEXT,                    -- '1' charged at acceptance, '0' at one-off invoice
    city_id        TEXT NOT NULL
);

-- Cash-fee report results per city (filled by the report service)
CREATE TABLE wtd_xf_tj_01 (
    sn    INTEGER PRIMARY KEY,
    km    TEXT,
    cash  NUMERIC
);

CREATE TABLE wtd_xf_tj_03 (
    sn    INTEGER PRIMARY KEY,
    km    TEXT,
    cash  NUMERIC
);

---------------------------------------------------------------------------------------------
-- Discounts held by orders and users (charging, invoices, exclusion check, reports)
---------------------------------------------------------------------------------------------

CREATE TABLE tbm_user_favour (
    seq            INTEGER PRIMARY KEY,
    ework_id       TEXT NOT NULL,
    user_id        INTEGER,
    city_id        TEXT,
    favour_id      INTEGER,
    pay_idea_id    INTEGER,                -- rule id ('1' discounts) or payment plan ('6' plans)
    pay_idea_type  TEXT,                   -- '04' prepaid
    init_pay_flag  TEXT,                   -- '1' discount rule, '6' payment plan
    project_id     TEXT,
    pay_value      NUMERIC,
    use_months     INTEGER,
    action_flag    TEXT NOT NULL DEFAULT '1',  -- '1' held; '2' given up (replaced by a later choice)
    state          TEXT NOT NULL DEFAULT '1',
    pick_flag      TEXT NOT NULL DEFAULT '0'   -- '1' chosen at the charging counter (MBM_04_0032):
                                               -- the next choice there replaces it
);
CREATE INDEX tbm_user_favour_ework ON tbm_user_favour (ework_id);

CREATE TABLE tbm_favour_his (
    seq            INTEGER PRIMARY KEY,
    ework_id       TEXT NOT NULL,
    user_id        INTEGER,
    city_id        TEXT,
    favour_id      INTEGER,
    pay_idea_id    INTEGER,
    pay_idea_type  TEXT,
    init_pay_flag  TEXT,
    project_id     TEXT,
    pay_value      NUMERIC,
    use_months     INTEGER,
    action_flag    TEXT,
    state          TEXT,
    his_date       TEXT
);
CREATE INDEX tbm_favour_his_ework ON tbm_favour_his (ework_id);

-- Discounts held by users (purchase discounts, call-fee sharing)
CREATE TABLE tbm_favour_reso (
    reso_id        INTEGER PRIMARY KEY,
    user_id        INTEGER NOT NULL,
    ework_id       TEXT,
    favour_id      INTEGER,
    pay_idea_id    INTEGER,
    init_pay_flag  TEXT,
    share_num      TEXT,                   -- number that shares the call fees
    share_value    NUMERIC,
    eff_date       TEXT,
    exp_date       TEXT,
    state          TEXT NOT NULL DEFAULT '1'
);
CREATE INDEX tbm_favour_reso_user ON tbm_favour_reso (user_id);

-- Partner numbers ("666" partner discount)
CREATE TABLE tbm_teluser_deil (
    ework_id    TEXT NOT NULL,
    favour_id   INTEGER NOT NULL,
    partner_num TEXT,
    state       TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (ework_id, favour_id)
);

-- Bound numbers and agreements of PHS orders
CREATE TABLE tbm_intell_reso (
    ework_id     TEXT NOT NULL,
    user_id      INTEGER,
    confer_id    TEXT,                     -- agreement number (tbm_vphs_confer.confer_no)
    bind_num     TEXT,                     -- fixed-line number bound to the handset
    handset_type TEXT,
    finish_flag  TEXT NOT NULL DEFAULT '0',
    state        TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (ework_id)
);
CREATE INDEX tbm_intell_reso_user ON tbm_intell_reso (user_id);
CREATE INDEX tbm_intell_reso_confer ON tbm_intell_reso (confer_id);

CREATE TABLE tbm_intell_his (
    his_id       INTEGER PRIMARY KEY,
    ework_id     TEXT NOT NULL,
    user_id      INTEGER,
    confer_id    TEXT,
    bind_num     TEXT,
    handset_type TEXT,
    finish_flag  TEXT,
    state        TEXT,
    his_date     TEXT
);

-- PHS number changes: the handset serial and the associated numbers
CREATE TABLE tbm_phscorrnum (
    ework_id      TEXT NOT NULL,
    new_ework_id  TEXT,
    t_memo        TEXT,                    -- handset serial
    old_num       TEXT,                    -- associated number
    new_num       TEXT,
    user_id       INTEGER,
    oper_date     TEXT,
    PRIMARY KEY (ework_id)
);
CREATE INDEX tbm_phscorrnum_new ON tbm_phscorrnum (new_ework_id);

---------------------------------------------------------------------------------------------
-- Virtual networks and PHS agreements (one-net agreement entry)
---------------------------------------------------------------------------------------------

CREATE TABLE tbm_vphs_confer (
    confer_no         TEXT NOT NULL,
    confer_city_id    TEXT NOT NULL,
    confer_type_id    TEXT,                -- para 599 ('5', '6', '10' business partner)
    unreal_num        TEXT,
    unreal_city_id    TEXT,
    confer_name       TEXT,
    confer_info       TEXT,
    confer_start_date TEXT,
    confer_end_date   TEXT,
    note              TEXT,
    note_one          TEXT,
    note_two          TEXT,
    note_three        TEXT,
    staff_id          TEXT,
    oper_date         TEXT,
    site_id           TEXT,
    deposit_id        TEXT,
    state             TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (confer_no, confer_city_id)
);

CREATE TABLE tbm_vphs_pay (
    unreal_num   TEXT NOT NULL,
    city_id      TEXT NOT NULL,
    pay_num      TEXT,
    finish_flag  TEXT NOT NULL DEFAULT '0',
    state        TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (unreal_num, city_id)
);

CREATE TABLE trm_dummy_net (
    group_no       TEXT NOT NULL,          -- virtual network group number
    num            TEXT NOT NULL,          -- member number
    branch_no      TEXT,
    switch_id      TEXT,
    num_line_state TEXT,                   -- '03' in use
    city_id        TEXT,
    PRIMARY KEY (group_no, num)
);

CREATE TABLE trm_dummy_widenet (
    group_no       TEXT NOT NULL,          -- generalized virtual network group number
    num            TEXT NOT NULL,
    branch_no      TEXT,
    switch_id      TEXT,
    num_line_state TEXT,
    city_id        TEXT,
    PRIMARY KEY (group_no, num)
);

CREATE TABLE tbm_unreal_reso (
    user_id     INTEGER NOT NULL,
    group_no    TEXT NOT NULL,
    switch_id   TEXT,
    ework_id    TEXT,
    state       TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (user_id, group_no)
);

-- One-net agreements: their member agreements and networks
CREATE TABLE tbm_unreal_vphs_info (
    uv_group_no         TEXT NOT NULL,     -- one-net agreement (customer) number
    seq                 INTEGER NOT NULL,
    lc_o_uv_group_type  TEXT,              -- '01' network, '02' wide network, '03' V灵通, '04' 校灵通
    phstype             TEXT,              -- 'Q', 'D', 'X' or '0'
    client_name         TEXT,
    accept_city_id      TEXT,
    vphs_confer_no      TEXT,
    group_no            TEXT,
    wide_group_no       TEXT,
    switch_id           TEXT,
    ask_id              TEXT,
    staff_id            TEXT,
    oper_date           TEXT,
    site_id             TEXT,
    object_id           TEXT,
    note                TEXT,
    note_two            TEXT,
    note_three          TEXT,
    city_id             TEXT,
    PRIMARY KEY (uv_group_no, seq)
);

-- Agreement customers, their tariff items and the item types
CREATE TABLE jf_client (
    client_id    TEXT PRIMARY KEY,
    client_name  TEXT NOT NULL,
    protocol_id  TEXT,
    client_type  TEXT,                     -- para 806: 'Q', 'D', 'X', 'W'
    yh_type      TEXT,
    begin_date   TEXT,
    end_date     TEXT,
    ask_date     TEXT,
    staff_id     TEXT,
    site_id      TEXT,
    object_id    TEXT
);
CREATE INDEX jf_client_protocol ON jf_client (protocol_id);

CREATE TABLE jf_cash_type (
    cash_id     TEXT NOT NULL,
    cash_type   TEXT NOT NULL,             -- agreement type the item belongs to
    cash_name   TEXT NOT NULL,
    PRIMARY KEY (cash_id, cash_type)
);

CREATE TABLE jf_protocol (
    protocol_id TEXT NOT NULL,
    cash_id     TEXT NOT NULL,
    cash_cost   NUMERIC,                   -- fen per minute
    state       TEXT NOT NULL DEFAULT '1',
    PRIMARY KEY (protocol_id, cash_id)
);

CREATE TABLE yh_type (
    yh_type_id   TEXT PRIMARY KEY,
    yh_type_name TEXT NOT NULL
);

---------------------------------------------------------------------------------------------
-- Numbers (number maintenance screens)
---------------------------------------------------------------------------------------------

CREATE TABLE trm_all_number (
    num            TEXT NOT NULL,
    bureau_id      TEXT NOT NULL,          -- city id
    num_line_state TEXT,                   -- para 285: '04' removed (cold)
    rem_date       TEXT,                   -- removal date
    branch_no      TEXT,
    PRIMARY KEY (num, bureau_id)
);

CREATE TABLE trm_all_phsnum (
    num            TEXT NOT NULL,          -- handset body code
    phs_num        TEXT,                   -- PHS number
    iccid          TEXT,                   -- card number
    num_line_state TEXT,                   -- para 285
    bureau_id      TEXT,
    PRIMARY KEY (num)
);
CREATE INDEX trm_all_phsnum_phs ON trm_all_phsnum (phs_num);
CREATE INDEX trm_all_phsnum_iccid ON trm_all_phsnum (iccid);

-- Changes of a number's state: disconnections for arrears ('22'), cold-number releases ('05')
CREATE TABLE trm_num_state_his (
    his_id         INTEGER PRIMARY KEY,
    num            TEXT NOT NULL,
    bureau_id      TEXT,
    old_state      TEXT,
    new_state      TEXT,
    oper_type      TEXT,
    staff_id       TEXT,
    oper_date      TEXT
);
CREATE INDEX trm_num_state_his_num ON trm_num_state_his (num);

-- Switch functions of numbers (function identifier, e.g. 9150) and their openings and closings
CREATE TABLE trm_num_fun (
    num            TEXT NOT NULL,
    fun_id         TEXT NOT NULL,
    state          TEXT NOT NULL DEFAULT '1',  -- '1' open, '0' closed
    oper_date      TEXT,
    PRIMARY KEY (num, fun_id)
);

CREATE TABLE trm_num_fun_his (
    his_id         INTEGER PRIMARY KEY,
    num            TEXT NOT NULL,
    fun_id         TEXT NOT NULL,
    action         TEXT NOT NULL,          -- '1' opened (装), '2' closed (拆)
    oper_date      TEXT NOT NULL
);
CREATE INDEX trm_num_fun_his_date ON trm_num_fun_his (fun_id, oper_date);

---------------------------------------------------------------------------------------------
-- Contests, staff performance, follow-up visits
---------------------------------------------------------------------------------------------

-- Staff credited with an order (wage number) and transfers of that credit
CREATE TABLE tbm_phs_associate (
    associate_id  INTEGER PRIMARY KEY,
    ework_id      TEXT NOT NULL,
    associate_one TEXT,                    -- wage number of the credited staff
    associate_two TEXT,                    -- wage number credited before a transfer
    deposit_id    TEXT,                    -- department (tcm_deposit)
    agent_id      TEXT,
    staff_id      TEXT,                    -- operator who recorded it
    oper_date     TEXT,
    state         TEXT NOT NULL DEFAULT '1'
);
CREATE INDEX tbm_phs_associate_ework ON tbm_phs_associate (ework_id);

CREATE TABLE tbm_phs_report (
    ework_id      TEXT NOT NULL,
    num           TEXT,
    deposit_id    TEXT,
    associate_one TEXT,
    del_ework_id  TEXT,                    -- removal order of the same number
    finish_date   TEXT,
    report_month  TEXT,
    PRIMARY KEY (ework_id)
);

CREATE TABLE twm_ept_exec_new (
    ework_id    TEXT NOT NULL,
    serial_no   TEXT NOT NULL,
    exec_date   TEXT,
    state       TEXT,
    PRIMARY KEY (ework_id, serial_no)
);

CREATE TABLE tbm_visit_info (
    visit_id    INTEGER PRIMARY KEY,
    ework_id    TEXT NOT NULL,
    city_id     TEXT,
    object_id   TEXT,
    site_id     TEXT,
    staff_id    TEXT,
    visit_date  TEXT,
    visit_info  TEXT,
    state       TEXT NOT NULL DEFAULT '1'
);
CREATE INDEX tbm_visit_info_ework ON tbm_visit_info (ework_id);

---------------------------------------------------------------------------------------------
-- Refund orders (refund collection and settlement)
---------------------------------------------------------------------------------------------

CREATE TABLE tbm_return_rule (
    return_type_id  TEXT NOT NULL,         -- '1' overdue refund rule
    product_id      INTEGER NOT NULL,
    action_type_id  INTEGER NOT NULL,
    old_product_id  INTEGER NOT NULL DEFAULT 0,
    over_days       INTEGER,
    acct_item_type_id INTEGER,
    PRIMARY KEY (return_type_id, product_id, action_type_id, old_product_id)
);

CREATE TABLE tbm_return_ord (
    ework_id          TEXT NOT NULL,
    return_type_id    TEXT NOT NULL,       -- para 151: '1' discount difference, '2' overdue
    user_name         TEXT,
    cust_card_type    TEXT,                -- para 555
    cust_card_no      TEXT,
    acct_id           INTEGER,
    product_id        INTEGER,
    action_type_id    INTEGER,
    old_product_id    INTEGER,
    num               TEXT,
    favour_rule_id    INTEGER,
    favour_id         INTEGER,
    acct_item_type_id INTEGER,
    return_value      NUMERIC,             -- total refund
    fact_value        NUMERIC,
    return_flag       TEXT NOT NULL DEFAULT '0',  -- '0' discount refund open, '2' overdue open,
                                                  -- '1' settled
    in_date           TEXT,
    accept_date       TEXT,
    return_date       TEXT,
    hl_date           TEXT,                -- payback date (empty: not yet back)
    staff_id          TEXT,
    site_id           TEXT,
    object_id         TEXT,
    addr              TEXT,
    reason_id         TEXT,                -- para 152
    branch_no         TEXT,
    note              TEXT,
    first_note        TEXT,
    second_note       TEXT,
    PRIMARY KEY (ework_id, return_type_id)
);
CREATE INDEX tbm_return_ord_flag ON tbm_return_ord (return_flag, return_type_id);
CREATE INDEX tbm_return_ord_num ON tbm_return_ord (num);

---------------------------------------------------------------------------------------------
-- Work-order flows (flow preview, refund permission)
---------------------------------------------------------------------------------------------

CREATE TABLE tvlwm_pu (
    busi_pu_id    TEXT PRIMARY KEY,        -- processing unit: '001' acceptance, '002' audit,
                                           -- '010' quality check ...
    busi_pu_name  TEXT NOT NULL
);

CREATE TABLE tvlwm_install_flag (
    install_flag_id TEXT PRIMARY KEY,
    install_flag    TEXT NOT NULL
);

CREATE TABLE tvlwm_act_state (
    action_state TEXT PRIMARY KEY,
    action_name  TEXT NOT NULL             -- '已完成' for finished units
);

CREATE TABLE tvlwm_operate_type (
    operate_type TEXT PRIMARY KEY,
    operate_name TEXT NOT NULL
);

CREATE TABLE tvlwm_work_kind (
    work_kind      TEXT PRIMARY KEY,
    work_kind_name TEXT NOT NULL
);

CREATE TABLE tvlwm_resort_kind (
    resort_id     TEXT PRIMARY KEY,
    resort_reason TEXT NOT NULL
);

CREATE TABLE tvlwm_back_reason (
    back_reason_id TEXT PRIMARY KEY,
    back_reason    TEXT NOT NULL
);

-- Flow of an order (running and finished)
CREATE TABLE twm_exec_ord (
    order_id         TEXT PRIMARY KEY,     -- order number
    ework_id         TEXT,                 -- the same order number (read by the refund screens)
    wf_id            INTEGER NOT NULL,
    busi_id          TEXT,
    sync_flag        TEXT,
    object_id        TEXT,                 -- bureau
    create_date      TEXT,
    finish_intf_code TEXT,
    prev_order_id    TEXT,
    next_order_id    TEXT,
    install_flag     TEXT,
    local_net_id     TEXT,
    sync_order_id    TEXT,
    rela_order_id    TEXT,
    attr_str_id      TEXT,                 -- flow attribute string
    finish_date      TEXT,
    time_limit       INTEGER,
    rela_order       TEXT
);
CREATE INDEX twm_exec_ord_ework ON twm_exec_ord (ework_id);
CREATE INDEX twm_exec_ord_wf ON twm_exec_ord (wf_id);

CREATE TABLE twm_exec_ord_his (
    order_id         TEXT PRIMARY KEY,
    ework_id         TEXT,
    wf_id            INTEGER NOT NULL,
    busi_id          TEXT,
    sync_flag        TEXT,
    object_id        TEXT,
    create_date      TEXT,
    finish_intf_code TEXT,
    prev_order_id    TEXT,
    next_order_id    TEXT,
    install_flag     TEXT,
    local_net_id     TEXT,
    sync_order_id    TEXT,
    rela_order_id    TEXT,
    attr_str_id      TEXT,
    finish_date      TEXT,
    time_limit       INTEGER,
    rela_order       TEXT,
    his_date         TEXT
);
CREATE INDEX twm_exec_ord_his_ework ON twm_exec_ord_his (ework_id);

CREATE TABLE twm_wf_flow (
    wf_id       INTEGER PRIMARY KEY,
    sysflow_id  TEXT,
    name        TEXT
);

CREATE TABLE twm_wf_flow_his (
    wf_id       INTEGER PRIMARY KEY,
    sysflow_id  TEXT,
    name        TEXT,
    his_date    TEXT
);

-- Processing units (nodes) of a flow, with their chart position
CREATE TABLE twm_wf_pu (
    wf_id        INTEGER NOT NULL,
    wfpu_id      TEXT NOT NULL,            -- node id (PUID)
    busi_pu_id   TEXT,
    name         TEXT,
    pu_idx       INTEGER,
    time_limit   INTEGER,
    install_flag TEXT,
    state        TEXT,                     -- tvlwm_act_state
    pu_left      INTEGER,
    pu_top       INTEGER,
    shape_type   TEXT,
    fini_flag    TEXT,                     -- '1' finished
    PRIMARY KEY (wf_id, wfpu_id)
);

CREATE TABLE twm_wf_pu_his (
    wf_id        INTEGER NOT NULL,
    wfpu_id      TEXT NOT NULL,
    busi_pu_id   TEXT,
    name         TEXT,
    pu_idx       INTEGER,
    time_limit   INTEGER,
    install_flag TEXT,
    state        TEXT,
    pu_left      INTEGER,
    pu_top       INTEGER,
    shape_type   TEXT,
    fini_flag    TEXT,
    PRIMARY KEY (wf_id, wfpu_id)
);

-- Edges (lines) between the nodes of a flow chart
CREATE TABLE twm_wf_edge (
    wf_id        INTEGER NOT NULL,
    sedge        TEXT NOT NULL,
    ename        TEXT,
    emode        TEXT,
    begin_pu_id  TEXT,
    end_pu_id    TEXT,
    econd        TEXT,
    estate       TEXT,
    enote        TEXT,
    PRIMARY KEY (wf_id, sedge)
);

-- Units a flow currently stands at
CREATE TABLE twm_wf_currpu (
    wf_id        INTEGER NOT NULL,
    busi_pu_id   TEXT NOT NULL,
    wfpu_id      TEXT,
    site_id      TEXT,
    staff_id     TEXT,
    begin_time   TEXT,
    PRIMARY KEY (wf_id, busi_pu_id)
);

-- Processing log of a flow
CREATE TABLE twm_wf_currpu_his (
    his_id       INTEGER PRIMARY KEY,
    wf_id        INTEGER NOT NULL,
    busi_pu_id   TEXT,
    wfpu_id      TEXT,
    site_id      TEXT,
    staff_id     TEXT,
    begin_time   TEXT,
    end_time     TEXT,
    operate_type TEXT,
    work_kind    TEXT,
    action_state TEXT,
    his_date     TEXT
);
CREATE INDEX twm_wf_currpu_his_wf ON twm_wf_currpu_his (wf_id);

-- Returned work orders
CREATE TABLE twm_ord_back (
    back_id        INTEGER PRIMARY KEY,
    order_id       TEXT NOT NULL,
    wf_id          INTEGER,
    busi_pu_id     TEXT,
    back_reason_id TEXT,
    work_kind      TEXT,
    action_type_id INTEGER,
    product_id     INTEGER,
    install_flag   TEXT,
    action_state   TEXT,
    staff_id       TEXT,
    site_id        TEXT,
    back_date      TEXT,
    note           TEXT
);
CREATE INDEX twm_ord_back_order ON twm_ord_back (order_id);

CREATE TABLE twm_ord_back_his (
    back_id        INTEGER PRIMARY KEY,
    order_id       TEXT NOT NULL,
    wf_id          INTEGER,
    busi_pu_id     TEXT,
    back_reason_id TEXT,
    work_kind      TEXT,
    action_type_id INTEGER,
    product_id     INTEGER,
    install_flag   TEXT,
    action_state   TEXT,
    staff_id       TEXT,
    site_id        TEXT,
    back_date      TEXT,
    note           TEXT
);
CREATE INDEX twm_ord_back_his_order ON twm_ord_back_his (order_id);

-- Exceptions raised on work orders
CREATE TABLE twm_ord_except (
    except_id    INTEGER PRIMARY KEY,
    order_id     TEXT NOT NULL,
    wf_id        INTEGER,
    busi_pu_id   TEXT,
    except_desc  TEXT,
    staff_id     TEXT,
    site_id      TEXT,
    in_date      TEXT,
    out_date     TEXT
);
CREATE INDEX twm_ord_except_order ON twm_ord_except (order_id);

CREATE TABLE twm_ord_except_his (
    except_id    INTEGER PRIMARY KEY,
    order_id     TEXT NOT NULL,
    wf_id        INTEGER,
    busi_pu_id   TEXT,
    except_desc  TEXT,
    staff_id     TEXT,
    site_id      TEXT,
    in_date      TEXT,
    out_date     TEXT
);
CREATE INDEX twm_ord_except_his_order ON twm_ord_except_his (order_id);

-- Meaning of the characters of attribute strings
CREATE TABLE tsm_attrdefine (
    attr_type     TEXT NOT NULL,           -- '02', '03' flow attribute strings
    attr_serial   INTEGER NOT NULL,        -- character position, from 1
    attr_name     TEXT NOT NULL,
    default_mean  TEXT,
    default_value TEXT,
    PRIMARY KEY (attr_type, attr_serial)
);

-- Diagnostic service MTS_00_0001 writes its notes here
CREATE TABLE tsm_diagnostic_log (
    id   INTEGER PRIMARY KEY,
    note TEXT
);

---------------------------------------------------------------------------------------------
-- Billing interface: the revenue figures the revenue report (2040230, "转计费接口") sends through
-- the service xzmk795, one row per branch, site, product and fee item of a period; a resend of a
-- period and statistics mode replaces the rows sent before.
---------------------------------------------------------------------------------------------
CREATE TABLE jf_revenue_transfer (
    transfer_id         INTEGER PRIMARY KEY,
    period              TEXT NOT NULL,     -- 'yyyy/mm/dd--yyyy/mm/dd'
    stat_mode           TEXT NOT NULL,     -- '1' branches, '2' by site, '3' by staff
    psite_id            TEXT,
    psite_name          TEXT,
    site_id             TEXT NOT NULL,
    site_name           TEXT,
    product_id          INTEGER,
    product_name        TEXT,
    acct_item_type_id   INTEGER NOT NULL,
    acct_item_type_name TEXT,
    must_cash           NUMERIC,
    pay_sub_cash        NUMERIC,
    transfer_date       TEXT
);
CREATE INDEX jf_revenue_transfer_period ON jf_revenue_transfer (period, stat_mode);
