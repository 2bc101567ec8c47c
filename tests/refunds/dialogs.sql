-- Code tables, orders, discounts and an agreement for the companion dialog tests (loaded after
-- db/schema.sql). City 01, branch 01000001.

-- Fee items: attrib char 5 '1' may be charged supplementarily; 1001 may not. City 03 charges
-- only 1129 and 1131 of them.
insert into tpm_acct_item_type (acct_item_type_id, acct_item_type_name, attrib) values
    (1001, '装机费', '00000000'),
    (1062, '月租预交', '00001000'),
    (1129, '工本费', '00001000'),
    (1131, '免费赠送', '00001000'),
    (1164, '调测费', '00001000');
insert into tpm_city_toll (city_id, acct_item_type_id) values ('03', 1129), ('03', 1131), ('04', 1164);

-- The parameter rows the server checks (the dialogs read the same rows from StaticData.bin).
insert into tsm_para_value (para_id, value_id, value, seq) values
    ('066', '01', '营业直接收取', 1), ('066', '02', '划入下月', 2), ('066', '05', '免费', 5),
    ('089', '1', '百分比', 1), ('089', '2', '固定金额', 2);

-- Order 01E001 (PHS, product 3, action 1): user 501 with two accounts and a closed one; a bound
-- number, handset model T100 and a handset deposit. Order 01E002 (product 3) has no bound number
-- and carries payment plan 702. Order 01E'3 holds a quote.
insert into tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, user_id, action_type_id, product_id, pay_status, install_flag) values
    ('01E001', 'A1', '01', '01000001', '0101', 501, 1, 3, '0', '0'),
    ('01E002', 'A2', '01', '01000001', '0101', 502, 1, 3, '0', '0'),
    ('01E''3', 'A3', '01', '01000001', '0101', 503, 1, 3, '0', '0');
insert into tbm_reso_change (ework_id, user_id, state) values ('01E001', 501, '1'), ('01E002', 502, '1');
insert into tcm_acct (acct_id, acct_name, state) values (9001, '张三话费帐户', '1'), (9002, '张三宽带帐户', '1'), (9003, '旧帐户', '0');
insert into tcm_user_acct (user_id, acct_id, state) values (501, 9001, '1'), (501, 9002, '1'), (501, 9003, '1');
insert into tcm_user (user_id, ework_id, state) values (501, '01E001', '1'), (502, '01E002', '1');
insert into tbm_terminal_reso (term_reso_id, user_id, ework_id, term_id, state) values (1, 501, '01E001', 'T100', '1');
insert into tbm_intell_reso (ework_id, bind_num, state) values ('01E001', '88001234', '1');
insert into tbm_phsdeposit (ework_id, seq, charge_sub, charge_money) values ('01E001', 1, 1155, 300);

-- Discount rules of action 1 / product 3 in the branch: 5 (a handset rule needing model T100 and a
-- serial), 50 (plain), 60 (two exclusion rules, the second against plan 702), 98 (handset deposit),
-- 36 (never on product 3), and 77 (expired, not offered).
insert into tpm_favour (favour_rule_id, favour_rule_name, favour_id, object_id, eff_date, exp_date, note) values
    (5, '预存送话机', 20, '01000001', '2020-01-01 00:00:00', '2099-12-31 23:59:59', 'T100'),
    (6, '预存送新机', 20, '01000001', '2020-01-01 00:00:00', '2099-12-31 23:59:59', 'T200'),
    (36, '宽带包年', 30, '01000001', '2020-01-01 00:00:00', '2099-12-31 23:59:59', NULL),
    (50, '月租八折', 40, '01000001', '2020-01-01 00:00:00', '2099-12-31 23:59:59', NULL),
    (60, '话费包月', 41, '01000001', '2020-01-01 00:00:00', '2099-12-31 23:59:59', NULL),
    (77, '过期优惠', 42, '01000001', '2000-01-01 00:00:00', '2001-12-31 23:59:59', NULL),
    (98, '机身码优惠', 43, '01000001', '2020-01-01 00:00:00', '2099-12-31 23:59:59', NULL);
insert into tpm_favour_toll (favour_rule_id, action_type_id, product_id, object_id, acct_item_type_id, favour_type, favour_value) values
    (5, 1, 3, '01000001', 1129, '02', 0),
    (6, 1, 3, '01000001', 1129, '02', 0),
    (36, 1, 3, '01000001', 1129, '06', 0),
    (50, 1, 3, '01000001', 1129, '03', 0.2),
    (60, 1, 3, '01000001', 1129, '06', 0),
    (77, 1, 3, '01000001', 1129, '06', 0),
    (98, 1, 3, '01000001', 1129, '06', 0),
    (50, 1, 4, '01000001', 1129, '03', 0.2);
insert into tpm_pay (pay_idea_id, pay_idea_name) values (701, '预付费套餐'), (702, '后付费套餐');
insert into tpm_favour_mutex (city_id, favour_rule_id, mutex_favour_rule, mutex_type_id, attrib) values
    ('01', 60, 701, '1', NULL), ('01', 60, 702, '1', NULL), ('02', 50, 702, '1', NULL);
insert into tbm_user_favour (seq, ework_id, city_id, pay_idea_id, init_pay_flag, state) values
    (1, '01E002', '01', 702, '6', '1'),
    (2, '01E002', '01', 701, '6', '0'),
    (3, '01E''3', '01', 702, '6', '1');

-- Agreement 31 with two orders of one kind and one of another under it.
insert into tpm_newport (prot_id, object_id, prot_file_no, beg_date, end_date, note, port_content, favour_content, limit_content, seq) values
    (31, '01000001', 'XY-2026-01', '2026-01-01 00:00:00', '2027-12-31 00:00:00', '集团协议', '全员固话', '月租八折', '不得转让', 1);
insert into tpm_portobj (prot_id, object_id, port_objname, prot_signame, prot_sigphone, imp_custname, imp_custphone) values
    (31, '01000001', '市一中', '王老师', '88880001', '李校长', '88880002');
insert into tpm_action_type (action_type_id, action_type_name) values (1, '新装'), (2, '移机');
insert into tpm_product (product_id, product_name) values (1, '固话'), (3, '小灵通');
insert into tbm_oper_list (ework_id, action_type_id, product_id, protocol_id, state) values
    ('01P001', 1, 1, 31, '1'), ('01P002', 1, 1, 31, '1'), ('01P003', 2, 3, 31, '1');

-- Order 01E004 (product 3): a bound number and handset T100, no deposit, no plans.
insert into tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, user_id, action_type_id, product_id, pay_status, install_flag) values
    ('01E004', 'A4', '01', '01000001', '0101', 504, 1, 3, '0', '0');
insert into tcm_user (user_id, ework_id, state) values (504, '01E004', '1');
insert into tbm_terminal_reso (term_reso_id, user_id, ework_id, term_id, state) values (2, 504, '01E004', 'T100', '1');
insert into tbm_intell_reso (ework_id, bind_num, state) values ('01E004', '88005678', '1');
