-- A small city for the other business screens and their services (loaded after
-- db/schema.sql). City 01, branch 01000001 with the sites 01000011 and 01000012; SYSDATE is
-- fixed by the tests at 2026-12-12 10:00:00.
INSERT INTO tsm_para_value (para_id, value_id, value, seq) VALUES
 ('054', '01', '用户自购', 1), ('054', '02', '营业厅销售', 2),
 ('055', '01', '银色', 1), ('055', '02', '黑色', 2),
 ('285', '01', '空闲', 1), ('285', '02', '预占', 2), ('285', '03', '在用', 3), ('285', '04', '拆机', 4),
 ('806', 'D', '7位V灵通', 1), ('806', 'Q', '4位V灵通', 2), ('806', 'W', '一网通', 3), ('806', 'X', '校灵通', 4);

INSERT INTO tsm_site_organ (site_id, site_name, bureau_id, site_type_id, up_site_id, busi_pu_id, object_id, city_id) VALUES
 ('01000001', '市区分公司',   '0101', '1', NULL,       NULL,  '01000001', '01'),
 ('01000011', '中心营业厅',   '0101', '2', '01000001', '001', '01000001', '01'),
 ('01000012', '人民路营业厅', '0101', '2', '01000001', '001', '01000001', '01');

INSERT INTO tsm_staff (staff_id, staff_name, site_id, statu) VALUES
 ('010001', '王晓梅', '01000011', '1'),
 ('010002', '李明',   '01000012', '1'),
 ('010009', '离职员工', '01000011', '0');

-- Numbers: five PHS numbers in use, two fixed numbers disconnected 226 and 23 days before
-- the fixed day, one free number.
INSERT INTO trm_all_number (num, bureau_id, num_line_state, rem_date, branch_no) VALUES
 ('66010001', '01', '03', NULL, 'JF0101'),
 ('66010002', '01', '03', NULL, 'JF0101'),
 ('66010003', '01', '03', NULL, 'JF0101'),
 ('66010004', '01', '03', NULL, 'JF0101'),
 ('66010005', '01', '04', '2026-12-01 10:00:00', 'JF0101'),
 ('82019001', '01', '04', '2026-05-01 10:00:00', 'JF0101'),
 ('82019002', '01', '04', '2026-11-20 10:00:00', 'JF0101'),
 ('82019003', '01', '01', NULL, 'JF0101');

-- Handsets: 66010009 had a handset in state 01 before the one in use.
INSERT INTO trm_all_phsnum (num, phs_num, iccid, num_line_state, bureau_id) VALUES
 ('BD000003',  '66010003', '89860101000000000003', '03', '01'),
 ('BD000009A', '66010009', '89860101000000000091', '01', '01'),
 ('BD000009B', '66010009', '89860101000000000092', '03', '01'),
 ('BD000011',  '66010011', '89860101000000000011', '01', '01');

-- Function 9150 opened for 66010004 in the window of the history query, and for 66010003
-- the day before the window.
INSERT INTO trm_num_fun (num, fun_id, state, oper_date) VALUES
 ('66010004', '9150', '1', '2026-12-11 09:00:00'),
 ('66010003', '9150', '1', '2026-12-10 09:00:00');
INSERT INTO trm_num_fun_his (num, fun_id, action, oper_date) VALUES
 ('66010004', '9150', '1', '2026-12-11 09:00:00'),
 ('66010003', '9150', '1', '2026-12-10 09:00:00');

-- Staff credit and the handset purchase. 012612000003: a PHS order not completed, with the
-- purchase discount on the order and a wage number; 012612000012: completed, the purchase held
-- by its user, no wage number; 012612000020: accepted by 010002; 012612000021: no purchase
-- yet; 012612000030: a fixed line
-- whose number was removed since (order 012612000031).
INSERT INTO tpm_product (product_id, product_name, state, attrib) VALUES
 (1, '普通电话', '1', '000000001'), (3, '小灵通', '1', '000000003');
INSERT INTO tpm_action_type (action_type_id, action_type_name) VALUES (1, '新装'), (2, '拆机');

INSERT INTO tbm_oper_his (ework_id, city_id, object_id, site_id, staff_id, user_id, action_type_id, product_id, user_name, sel_num, install_flag, complete_flag, accept_date, state) VALUES
 ('012612000003', '01', '01000001', '01000011', '010001', 100003, 1, 3, '李四', '66010003', '1', '0', '2026-12-11 10:20:00', '1'),
 ('012612000012', '01', '01000001', '01000011', '010001', 100012, 1, 3, '陈一', '66010012', '1', '1', '2026-12-01 09:30:00', '1'),
 ('012612000020', '01', '01000001', '01000012', '010002', 100020, 1, 3, '赵六', '66010020', '1', '0', '2026-12-10 15:00:00', '1'),
 ('012612000021', '01', '01000001', '01000011', '010001', 100021, 1, 3, '孙八', '66010021', '1', '0', '2026-12-12 09:00:00', '1'),
 ('012612000030', '01', '01000001', '01000011', '010001', 100030, 1, 1, '钱七', '82010030', '1', '1', '2026-11-01 09:00:00', '1'),
 ('012612000031', '01', '01000001', '01000011', '010001', 100030, 2, 1, '钱七', '82010030', '1', '1', '2026-12-01 09:00:00', '1');

INSERT INTO tcm_user (user_id, ework_id, user_name, num, product_id, action_type_id, city_id, state, finish_flag) VALUES
 (100003, '012612000003', '李四', '66010003', 3, 1, '01', '1', '0'),
 (100012, '012612000012', '陈一', '66010012', 3, 1, '01', '1', '1'),
 (100020, '012612000020', '赵六', '66010020', 3, 1, '01', '1', '0'),
 (100021, '012612000021', '孙八', '66010021', 3, 1, '01', '1', '0'),
 (100030, '012612000030', '钱七', '82010030', 1, 1, '01', '0', '1'),
 (100030, '012612000031', '钱七', '82010030', 1, 2, '01', '1', '1');

INSERT INTO tbm_user_favour (ework_id, user_id, city_id, favour_id, pay_idea_id, init_pay_flag, state) VALUES
 ('012612000003', 100003, '01', 1, 1, '1', '1'),
 ('012612000020', 100020, '01', 1, 1, '1', '1');
INSERT INTO tbm_favour_reso (user_id, ework_id, favour_id, pay_idea_id, init_pay_flag, state) VALUES
 (100012, '012612000012', 1, 1, '1', '1');
-- 012612000012's user had handset SAN-300 bound to 82010011 by an earlier order (ended).
INSERT INTO tbm_intell_reso (ework_id, user_id, bind_num, handset_type, finish_flag, state) VALUES
 ('012612000003', 100003, '82010003', 'ZTE-200', '0', '1'),
 ('012612000010', 100012, '82010011', 'SAN-300', '1', '0'),
 ('012612000012', 100012, '82010012', 'UT-100', '1', '1'),
 ('012612000020', 100020, '82010020', 'UT-100', '0', '1');
INSERT INTO tbm_bill_print (ework_id, bill_type, print_flag, site_id, staff_id, print_date) VALUES
 ('012612000012', '2', '1', '01000011', '010001', '2026-12-01 09:50:00'),
 ('012612000012', '1', '1', '01000011', '010001', '2026-12-01 09:45:00');
INSERT INTO tbm_phs_associate (ework_id, associate_one, associate_two, staff_id, oper_date, state) VALUES
 ('012612000003', '88001', NULL, '010001', '2026-12-11 10:25:00', '1');

INSERT INTO tbm_terminal_type (term_type, term_type_name, product_id, city_id) VALUES
 ('01', '直板机', 0, '01'), ('02', '翻盖机', 0, '01');
INSERT INTO tbm_terminal (term_id, term_name, term_type, product_id, city_id, mess_flag, sms_language, cmode_flag) VALUES
 ('T100', 'UT-100',  '01', 0, '01', '1', '1', '0'),
 ('T200', 'ZTE-200', '02', 0, '01', '1', '2', '1'),
 ('T300', 'SAN-300', '01', 0, '01', '0', NULL, '0');
INSERT INTO tbm_terminal_reso (user_id, ework_id, num, city_id, term_id, come_from, color_id, state) VALUES
 (100003, '012612000003', '66010003', '01', 'T200', '02', '02', '1');

-- Cash-fee mapping: three rows of city 01 (one for every product), one of city 03.
INSERT INTO tpm_acct_item_type (acct_item_type_id, acct_item_type_name) VALUES
 (1002, '初装费'), (1003, '手续费'), (1161, '预存话费'), (1163, '话机款');
INSERT INTO jk_ykhl_97_kmgl (sn, product_id, action_type_id, user_type, cwxm, jqxm, agio_flag, flag, city_id) VALUES
 (1, 1, 1, '1', '01', 1002, '0', '1', '01'),
 (3, 3, 1, '0', '05', 1163, '1', '1', '01'),
 (4, 0, 1, '1', '09', 1161, '0', '0', '01'),
 (5, 1, 1, '1', '01', 1002, '0', '1', '03');

-- Agreements: a one-net customer YWT0001 (one virtual network joined already), a seven-digit
-- V灵通 customer and a four-digit one; two PHS agreements of the city and two networks.
INSERT INTO yh_type (yh_type_id, yh_type_name) VALUES ('01', '普通优惠'), ('02', '大客户优惠');
-- XQ0001 and VQ0001 were asked for on the same second (listed by customer id).
INSERT INTO jf_client (client_id, client_name, protocol_id, client_type, yh_type, begin_date, end_date, ask_date) VALUES
 ('YWT0001', '泰山集团一网通', 'P0001', 'W', '02', '2026-01-01 00:00:00', '2026-12-31 23:59:59', '2026-01-05 10:00:00'),
 ('VL0001',  '华联商厦V灵通',  'P0002', 'D', '01', '2026-03-01 00:00:00', '2027-02-28 23:59:59', '2026-03-01 10:00:00'),
 ('XQ0001',  '山大校灵通',     'P0004', 'X', '01', '2025-06-01 00:00:00', '2026-05-31 23:59:59', '2025-06-01 09:00:00'),
 ('VQ0001',  '老城区V灵通',    'P0003', 'Q', '01', '2025-06-01 00:00:00', '2026-05-31 23:59:59', '2025-06-01 09:00:00');
INSERT INTO jf_cash_type (cash_id, cash_type, cash_name) VALUES
 ('C01', 'W', '网内通话'), ('C02', 'W', '网外通话'), ('C01', 'D', '网内通话'), ('C03', 'D', '长途通话'), ('C01', 'Q', '网内通话');
-- P0002's items stored out of code order, as a save that writes them anew may leave them.
INSERT INTO jf_protocol (protocol_id, cash_id, cash_cost, state) VALUES
 ('P0001', 'C01', 5, '1'), ('P0002', 'C03', 30, '1'), ('P0002', 'C01', 6, '1');
INSERT INTO tbm_vphs_confer (confer_no, confer_city_id, confer_type_id, unreal_num, unreal_city_id, confer_name, confer_start_date, confer_end_date, state) VALUES
 ('VP0002', '01', '2', 'VN0002', '01', 'V灵通-华联商厦', '2026-03-01 00:00:00', '2027-02-28 23:59:59', '1'),
 ('VP0003', '01', '2', 'VN0003', '01', 'V灵通-银座商城', '2026-04-01 00:00:00', '2027-03-31 23:59:59', '1'),
 ('XY0001', '01', '3', 'VN0004', '01', '校灵通-山东大学', '2026-09-01 00:00:00', '2027-08-31 23:59:59', '1');
INSERT INTO tbm_vphs_pay (unreal_num, city_id, pay_num, finish_flag, state) VALUES
 ('VN0002', '01', '66019002', '1', '1'), ('VN0003', '01', '66019003', '1', '1'), ('VN0004', '01', '66019004', '1', '1');
INSERT INTO trm_mdf_branch (branch_no, branch_name, branch_type, object_id, city_id) VALUES
 ('JF0101', '经十路局', '1', '01000001', '01');
INSERT INTO trm_switch (switch_id, switch_name, branch_no) VALUES ('SW010101', '经十路1号交换机', 'JF0101');
-- Network XN002 has members on two switches (its rows listed by switch).
INSERT INTO trm_dummy_net (group_no, num, branch_no, switch_id, num_line_state, city_id) VALUES
 ('XN002', '82020004', 'JF0101', 'SW010102', '03', '01'),
 ('XN001', '82010001', 'JF0101', 'SW010101', '03', '01'),
 ('XN002', '82010004', 'JF0101', 'SW010101', '03', '01');
INSERT INTO trm_dummy_widenet (group_no, num, branch_no, switch_id, num_line_state, city_id) VALUES
 ('GX001', '82010012', 'JF0101', 'SW010101', '03', '01');
INSERT INTO tbm_unreal_vphs_info (uv_group_no, seq, lc_o_uv_group_type, phstype, client_name, accept_city_id, group_no, switch_id, staff_id, oper_date, city_id) VALUES
 ('YWT0001', 1, '01', '0', '泰山集团一网通', '01', 'XN001', 'SW010101', '010001', '2026-12-05 10:00:00', '01');
INSERT INTO tbm_unreal_reso (user_id, group_no, switch_id, ework_id, state) VALUES
 (100001, 'XN001', 'SW010101', '012612000001', '1');
INSERT INTO tcm_user (user_id, ework_id, user_name, num, product_id, action_type_id, branch_no, city_id, state, finish_flag) VALUES
 (100001, '012612000001', '张三', '82010001', 1, 1, 'JF0101', '01', '1', '1');
-- Users of the V灵通 agreement VP0002: number 66010040, and 66010038 joined later (listed first).
INSERT INTO tcm_user (user_id, ework_id, user_name, num, product_id, action_type_id, branch_no, city_id, state, finish_flag) VALUES
 (100040, '012612000040', '周九', '66010040', 3, 1, 'JF0101', '01', '1', '0'),
 (100038, '012612000038', '吴十', '66010038', 3, 1, 'JF0101', '01', '1', '1');
INSERT INTO tbm_intell_reso (ework_id, user_id, confer_id, bind_num, handset_type, finish_flag, state) VALUES
 ('012612000040', 100040, 'VP0002', '82010040', 'UT-100', '0', '1'),
 ('012612000038', 100038, 'VP0002', '82010038', 'UT-100', '1', '1');
