-- A small city 01 for the charging screen 20305: the parameter lists, codes, price lists and
-- one order for each case the replay scripts show (tests/charging/replay).
INSERT INTO tsm_para_value (para_id, value_id, value, seq, state) VALUES
  ('056', '0', '未缴费', 0, '1'), ('056', '1', '已缴费', 1, '1'), ('056', '2', '部分缴费', 2, '1'),
  ('056', '3', '划入下月', 3, '1'), ('056', '4', '划装机队', 4, '1'), ('056', '5', '装通后收', 5, '1'),
  ('056', '6', '免费', 6, '1'),
  ('059', '1', '现金', 1, '1'), ('059', '2', '支票', 2, '1'),
  ('066', '01', '营业前台收费', 1, '1'), ('066', '02', '下月收取', 2, '1'), ('066', '03', '装维收费', 3, '1'),
  ('066', '04', '装通后收费', 4, '1'), ('066', '05', '免费', 5, '1'),
  ('080', '1', '按月结算', 1, '1');

INSERT INTO tsm_site_organ (site_id, site_name, bureau_id, site_type_id, object_id, city_id, site_attr, state) VALUES
  ('01000001', '市区分公司', '0101', '1', '01000001', '01', '000000000000000000000000000000', '1'),
  ('01000011', '中心营业厅', '0101', '2', '01000001', '01', '000000000000000000000000000000', '1'),
  ('01000012', '人民路营业厅', '0101', '2', '01000001', '01', '000000000000000000000000000000', '1');
INSERT INTO trm_mdf_branch (branch_no, branch_name, branch_type, object_id, city_id) VALUES
  ('JF0101', '中心局', '1', '01000001', '01');

INSERT INTO tpm_action_type (action_type_id, action_type_name) VALUES
  (1, '新装'), (2, '拆机'), (5, '改产品'), (35, '补卡'), (74, '改号'), (134, '宽带账号变更');
INSERT INTO tpm_product (product_id, product_name) VALUES
  (1, '普通电话'), (4, '预付费小灵通'), (30, 'ADSL虚拟拨号'), (38, 'DDN 数字专线');
INSERT INTO tpm_serv (serv_id, serv_name, state) VALUES (12, '来电显示', '1'), (15, '呼叫等待', '1');

INSERT INTO tpm_acct_item_type (acct_item_type_id, acct_item_type_name, print_flag, payment_flag, attrib) VALUES
  (1001, '工料费', '1', '01', '00000000'), (1002, '初装费', '1', '01', '00000000'),
  (1003, '手续费', '1', '01', '00000000'), (1004, '调测费', '1', '01', '00000000'),
  (1010, '开通费', '1', '01', '00000000'), (1011, '月租费', '1', '01', '00000000'),
  (1059, '预存话费', '1', '01', '00000000'), (1129, '预付费', '1', '01', '00000000'),
  (1131, '工本费', '1', '05', '00001000'), (1144, '购机款', '1', '01', '00000000'),
  (1155, '手机押金', '1', '03', '00000000'), (1158, '购机返还', '0', '05', '00000000'),
  (1161, '其他补费', '1', '01', '00001000'),
  (1170, '移机费', '1', '01', '00001000');

-- Prices of the fee service: new fixed line, new prepaid PHS, new ADSL, number change, card.
INSERT INTO tpm_action_toll (city_id, action_type_id, product_id, old_product_id, acct_item_type_id, price, print_flag, initial_type_id) VALUES
  ('00', 1, 1, 0, 1002, 200, '1', '01'), ('00', 1, 1, 0, 1003, 50, '1', '01'), ('00', 1, 1, 0, 1004, 30, '1', '01'),
  ('00', 1, 4, 0, 1059, 100, '1', '01'), ('00', 1, 4, 0, 1144, 100, '1', '01'), ('00', 1, 4, 0, 1158, 20, '0', '05'),
  ('00', 1, 30, 0, 1002, 100.1, '1', '01'), ('00', 1, 30, 0, 1131, 999, '1', '05'), ('00', 1, 30, 0, 1004, 0.2, '1', '01'),
  ('00', 74, 4, 0, 1003, 10, '1', '01'),
  ('00', 35, 1, 0, 1003, 20, '1', '01'),
  ('00', 2, 1, 0, 9999, 10, '1', '01');  -- an item that is not defined: the fee service refuses

-- Agreements: 7001 with a file number, 7002 without.
INSERT INTO tpm_newport (prot_id, object_id, prot_file_no) VALUES (7001, '01000001', 'XY-2026-01'), (7002, '01000001', NULL);
INSERT INTO tpm_portobj (prot_id, object_id, port_objname, prot_signame) VALUES (7001, '01000001', '泰和商贸有限公司', '张经理');

-- Discount rule 50 of new fixed lines: one rule with each of the four types.
INSERT INTO tpm_favour (favour_rule_id, favour_rule_name, favour_id, object_id, eff_date, exp_date) VALUES
  (50, '新装四项优惠', 50, '01000001', '2026-01-01 00:00:00', '2030-12-31 23:59:59'),
  (51, '小灵通移机费', 51, '01000001', '2026-01-01 00:00:00', '2030-12-31 23:59:59');
INSERT INTO tpm_favour_toll (favour_rule_id, action_type_id, product_id, object_id, acct_item_type_id, favour_type, favour_value) VALUES
  (50, 1, 1, '01000001', 1002, '02', 160),
  (50, 1, 1, '01000001', 1003, '03', 0.2),
  (50, 1, 1, '01000001', 1004, '06', NULL),
  (50, 1, 1, '01000001', 1170, '07', 300),
  (51, 1, 4, '01000001', 1170, '07', 80);

-- The orders. 000001 and 000002 form application 0126000001.
INSERT INTO tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, user_id, action_type_id, product_id, old_product_id, pack_id,
                          protocol_id, sub_oper_id, user_name, addr, sel_num, pay_status, pay_method, initial_type_id, install_flag, state) VALUES
  ('012600000001', '0126000001', '01', '01000001', '01000011', 200001, 1, 1, NULL, NULL, 7001, '101', 'O''Brien 张', '经七路1号', '82000001', '0', '1', '01', '0', '1'),
  ('012600000002', '0126000001', '01', '01000001', '01000011', 200002, 1, 4, NULL, NULL, 7002, '102', '张小灵', '经七路1号', '66000002', '0', '1', '01', '0', '1'),
  ('012600000003', '0126000003', '01', '01000001', '01000011', 200003, 1, 1, NULL, NULL, NULL, '101', '注销户', '纬一路3号', '82000003', '0', '1', '01', '9', '1'),
  ('012600000004', '0126000004', '01', '01000001', '01000011', 200004, 74, 4, NULL, NULL, NULL, '103', '改号户', '纬一路4号', '66000004', '0', '1', '01', '8', '1'),
  ('012600000005', '0126000005', '01', '01000001', '01000011', 200005, 35, 1, NULL, NULL, NULL, '104', '补卡户', '纬一路5号', '82000005', '0', '1', '01', '8', '1'),
  ('012600000006', '0126000006', '01', '01000001', '01000011', 200006, 1, 30, NULL, NULL, NULL, '105', '宽带户', '纬一路6号', '82000006', '0', '1', '01', '0', '1'),
  ('012600000007', '0126000007', '01', '01000001', '01000012', 200007, 1, 1, NULL, NULL, NULL, '101', '外点户', '纬一路7号', '82000007', '0', '1', '01', '8', '1'),
  ('012600000008', '0126000008', '01', '01000001', '01000011', 200008, 1, 1, NULL, NULL, NULL, '101', '已收户', '纬一路8号', '82000008', '1', '1', '01', '0', '1'),
  ('012600000009', '0126000009', '01', '01000001', '01000011', 200009, 2, 1, NULL, NULL, NULL, '106', '拆机户', '纬一路9号', '82000009', '0', '1', '01', '0', '1'),
  ('012600000010', '0126000010', '01', '01000001', '01000011', 200010, 1, 38, NULL, NULL, NULL, '107', '专线户', '纬一路10号', 'DDN0010', '0', '1', '01', '0', '1'),
  ('012600000011', '0126000011', '01', '01000001', '01000011', 200011, 1, 1, NULL, NULL, NULL, '101', '装后户', '纬一路11号', '82000011', '5', '1', '04', '0', '1'),
  ('012600000012', '0126000012', '01', '01000001', '01000011', 200012, 1, 1, NULL, NULL, NULL, '101', '免费户', '纬一路12号', '82000012', '6', '1', '05', '0', '1'),
  ('012600000013', '0126000013', '01', '01000001', '01000011', 200013, 2, 4, NULL, NULL, NULL, '106', '拆机小灵通', '纬一路13号', '66000013', '0', '1', '01', '0', '1'),
  ('012600000014', '0126000014', '01', '01000001', '01000011', 200014, 134, 30, NULL, NULL, NULL, '108', '宽带户二', '纬一路14号', NULL, '0', '1', '01', '0', '1');
INSERT INTO tbm_oper_list (ework_id, ask_id, city_id, object_id, site_id, user_id, action_type_id, product_id, user_name, sel_num,
                           pay_status, install_flag, change_sound, third_note, state)
  SELECT ework_id, ask_id, city_id, object_id, site_id, user_id, action_type_id, product_id, user_name, sel_num, pay_status,
         install_flag, CASE WHEN ework_id = '012600000004' THEN '1' ELSE NULL END,
         CASE WHEN ework_id = '012600000004' THEN '02' ELSE NULL END, state
  FROM tbm_oper_his;
INSERT INTO tcm_user (user_id, ework_id, user_name, num, product_id, action_type_id, branch_no, city_id, state)
  SELECT user_id, ework_id, user_name, sel_num, product_id, action_type_id, 'JF0101', city_id, '1' FROM tbm_oper_his;
INSERT INTO tbm_reso_change (ework_id, user_id, state) SELECT ework_id, user_id, '1' FROM tbm_oper_his;
INSERT INTO tcm_user_acct (user_id, acct_id, state) VALUES (200001, 500001, '1'), (200002, 500002, '1');

-- Order 1: two additional services; order 2: two handset deposits of one item and a prepaid
-- plan (预付费 120); order 4: a prepaid plan that a number change does not turn into a row.
INSERT INTO tbm_newfun_info (ework_id, newfunc_id, action_flag, state) VALUES
  ('012600000001', '12', '1', '1'), ('012600000001', '15', '1', '1');
INSERT INTO tbm_phsdeposit (ework_id, seq, charge_sub, charge_money, charge_memo, state) VALUES
  ('012600000002', 1, 1155, 200, '手机押金', '1'), ('012600000002', 2, 1155, 100, '手机押金', '1');
INSERT INTO tbm_user_favour (seq, ework_id, user_id, city_id, favour_id, pay_idea_id, pay_idea_type, init_pay_flag, pay_value, use_months, action_flag, state) VALUES
  (1, '012600000004', 200004, '01', 22, 501, '04', '6', 10, 12, '1', '1'),
  (2, '012600000002', 200002, '01', 22, 501, '04', '6', 10, 12, '1', '1');

-- Order 14 changes a broadband account: its business number is the service attribute.
INSERT INTO tbm_serv_attrib (ework_id, serv_id, attrib_one) VALUES ('012600000014', '0', 'KD82000014');

-- Order 13 (a removal) owes the month's rent as an extended payment of its number.
INSERT INTO tbm_extend_pay (extend_id, user_id, ework_id, city_id, note, note_one, pay_cash, state) VALUES
  (1, 200013, '012600000013', '01', '拆机补收月租', '1161', 35.5, '1');

-- Order 8 is charged: its recorded rows. Order 11 has a payment record still in doubt.
INSERT INTO tbm_pay_record (ework_id, pay_record, ask_id, fact_cash, must_cash, payee_id, state) VALUES
  ('012600000008', 1, '0126000008', 230, 230, '010001', '1'),
  ('012600000011', 1, '0126000011', 0, 230, '010001', '5');
INSERT INTO tbm_pay_info (pay_info_id, ework_id, pay_record, pay_sub_id, must_cash, favour_cash, pay_sub_cash, initial_type_id, print_flag, state) VALUES
  (1, '012600000008', 1, 1002, 200, 0, 200, '01', '1', '1'),
  (2, '012600000008', 1, 1004, 30, 0, 30, '02', '1', '0');

-- Order 10 is a data product: a one-off item and a monthly one with a threshold of 80.
INSERT INTO tbm_data_pay_reso (ework_id, charge_item_id, charge_term, pay_cost_plan, cli_type, cli_value, fact_money) VALUES
  ('012600000010', 1010, '1', '1', '1', 100, 200), ('012600000010', 1011, '2', '1', '1', 80, 3000.5);
