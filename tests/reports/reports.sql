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
