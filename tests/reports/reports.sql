-- City 04 for the report tests, loaded after db/demo.sql: the "不带续费动作统计" option (shown
-- in city 04 only), number changes (action 74), an order without an amount, a pay status
-- without a text, and a staff code holding a quote.
INSERT INTO tsm_site_organ (site_id, site_name, bureau_id, site_type_id, up_site_id, up_psite_id, busi_pu_id, object_id, city_id, site_attr, state) VALUES
 ('04000001', '西区分公司', '0401', '1', NULL,       NULL,       NULL,  '04000001', '04', '000000000000000000000000000000', '1'),
 ('04000011', '西区营业厅', '0401', '2', '04000001', '04000001', '001', '04000001', '04', '000000000000000000000000000000', '1');

INSERT INTO tsm_staff (staff_id, staff_name, site_id, bureau_id, dept_id, statu, attr, login_level) VALUES
 ('04''001', '欧阳', '04000011', '0401', NULL, '1', '00000000000000000000', '1'),
 ('040002',  '司马', '04000011', '0401', NULL, '1', '00000000000000000000', '1');

INSERT INTO tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, staff_id, action_type_id, product_id, user_name, addr, sel_num, pay_status, install_flag, complete_flag, total_fee, accept_date, state) VALUES
 ('042612000001', '0426120001', '04', '04000001', '04000011', '04''001', 74, 3, '甲一', '西区一路1号', '66040001', '1', '1', '0', 20.00, '2026-12-12 09:00:00', '1'),
 ('042612000002', '0426120002', '04', '04000001', '04000011', '04''001', 74, 3, '甲二', '西区一路2号', '66040002', '0', '1', '0', 20.50, '2026-12-12 10:00:00', '1'),
 ('042612000003', '0426120003', '04', '04000001', '04000011', '040002',  1,  1, '乙一', '西区二路1号', '82040003', '3', '1', '0', NULL,  '2026-12-12 11:00:00', '1'),
 ('042612000004', '0426120004', '04', '04000001', '04000011', '040002',  74, 3, '乙二', '西区二路2号', '66040004', '1', '1', '0', 30.25, '2026-12-12 12:00:00', '1');

-- Fees collected at 04000011 on 2026-12-12: 欧阳 takes 手续费 on a PHS order and on a fixed-line
-- order (one staff member and item under two product types), 司马 takes 初装费 and 程控功能费
-- and refunds the latter.
INSERT INTO tbm_pay_info (pay_info_id, ework_id, city_id, pay_record, pay_sub_id, must_cash, favour_cash, pay_sub_cash, initial_type_id, print_flag, state, payee_id, pay_site_id, pay_date) VALUES
 (4001, '042612000001', '04', 1, 1003, 20.00,  0, 20.00,  '01', '1', '1', '04''001', '04000011', '2026-12-12 09:10:00'),
 (4002, '042612000003', '04', 1, 1003, 20.00,  0, 20.00,  '01', '1', '1', '04''001', '04000011', '2026-12-12 11:10:00'),
 (4003, '042612000003', '04', 1, 1002, 200.00, 0, 200.00, '01', '1', '1', '040002',  '04000011', '2026-12-12 11:10:00'),
 (4004, '042612000004', '04', 1, 1051, 15.00,  0, 15.00,  '01', '1', '1', '040002',  '04000011', '2026-12-12 12:10:00'),
 (4005, '042612000004', '04', 2, 1051, 15.00,  0, -15.00, '01', '1', '1', '040002',  '04000011', '2026-12-12 16:00:00');

INSERT INTO tbm_pay_record (ework_id, pay_record, inout_flag, fact_cash, must_cash, pay_type, initial_type_id, payee_id, pay_site_id, pay_date, state) VALUES
 ('042612000001', 1, '+', 20.00,  20.00,  '02', '01', '04''001', '04000011', '2026-12-12 09:10:00', '1'),
 ('042612000003', 1, '+', 220.00, 220.00, '01', '01', '040002',  '04000011', '2026-12-12 11:10:00', '1'),
 ('042612000004', 1, '+', 15.00,  15.00,  '04', '01', '040002',  '04000011', '2026-12-12 12:10:00', '1'),
 ('042612000004', 2, '-', -15.00, 15.00,  '04', '01', '040002',  '04000011', '2026-12-12 16:00:00', '1');
