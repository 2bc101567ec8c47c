-- A small city for the refund order services and screens (loaded after db/schema.sql).
-- Branch 01000001 with sites 01000011 and 01000012; branch 01000002 with site 01000021.
-- Discount rule 40 (初装费八折, item 1002) is held by charged orders that paid 160, 80 and 160
-- for 初装费; overdue rules cover 普通电话 and 宽带IP new lines after 30 days.
INSERT INTO tsm_para_value (para_id, value_id, value, seq) VALUES
 ('151', '1', '优惠退差价', 1), ('151', '2', '逾期退款', 2),
 ('152', '01', '资源不足', 1), ('152', '02', '用户原因', 2), ('152', '03', '施工延误', 3),
 ('555', '1', '身份证', 1), ('555', '4', '营业执照', 2);

INSERT INTO tsm_site_organ (site_id, site_name, bureau_id, site_type_id, up_site_id, busi_pu_id, object_id, city_id) VALUES
 ('01000001', '市区分公司',   '0101', '1', NULL,       NULL,  '01000001', '01'),
 ('01000002', '东城分公司',   '0101', '1', NULL,       NULL,  '01000002', '01'),
 ('01000011', '中心营业厅',   '0101', '2', '01000001', '001', '01000001', '01'),
 ('01000012', '人民路营业厅', '0101', '2', '01000001', '001', '01000001', '01'),
 ('01000021', '东城营业厅',   '0101', '2', '01000002', '001', '01000002', '01');
-- The central hall was first filed under the other branch: its row is written anew, and a
-- database may then keep it after the branch's other hall, as PostgreSQL does; the hall
-- pickers still list by code.
UPDATE tsm_site_organ SET up_site_id = '01000002', object_id = '01000002' WHERE site_id = '01000011';
UPDATE tsm_site_organ SET up_site_id = '01000001', object_id = '01000001' WHERE site_id = '01000011';

INSERT INTO tsm_staff (staff_id, staff_name, site_id, statu) VALUES
 ('010001', '王晓梅', '01000011', '1'),
 ('010009', '离职员工', '01000011', '0');

INSERT INTO tpm_product (product_id, product_name) VALUES
 (1, '普通电话'), (4, '预付费小灵通'), (29, '宽带IP'), (30, 'ADSL虚拟拨号');
INSERT INTO tpm_action_type (action_type_id, action_type_name) VALUES (1, '新装'), (5, '改产品');
INSERT INTO tpm_acct_item_type (acct_item_type_id, acct_item_type_name) VALUES
 (1002, '初装费'), (1004, '调测费'), (1005, '改制费'), (1163, '话机款'), (1168, '接入费');

INSERT INTO tpm_favour (favour_rule_id, favour_rule_name, favour_id, object_id, eff_date, exp_date) VALUES
 (40, '新装电话初装费八折', 40, '01000001', '2026-01-01 00:00:00', '2099-12-31 23:59:59'),
 (41, '新装电话免调测费',   41, '01000001', '2026-01-01 00:00:00', '2099-12-31 23:59:59'),
 (7,  '过期优惠',           7,  '01000001', '2020-01-01 00:00:00', '2020-12-31 23:59:59');
INSERT INTO tpm_favour_toll (favour_rule_id, action_type_id, product_id, old_product_id, object_id, acct_item_type_id, favour_type, favour_value) VALUES
 (40, 1, 1,  NULL, '01000001', 1002, '03', 0.2),
 (41, 1, 1,  NULL, '01000001', 1004, '06', NULL),
 (40, 1, 29, NULL, '01000001', 1168, '02', 100),
 (41, 5, 30, 1,    '01000001', 1005, '06', NULL);

INSERT INTO tbm_return_rule (return_type_id, product_id, action_type_id, old_product_id, over_days, acct_item_type_id) VALUES
 ('1', 1,  1, 0, 30, 1002),
 ('1', 29, 1, 0, 30, 1168),
 ('1', 30, 5, 1, 30, 1005);

INSERT INTO tcm_cust (cust_id, cust_name, cust_card_type, cust_card_no) VALUES
 (1, '张一', '1', '370102198001010011'), (2, '泰和商贸', '4', '370100000000002');
INSERT INTO tcm_user (user_id, ework_id, cust_id, user_name, num, product_id, branch_no, state) VALUES
 (1, '010000000001', 1, '张一', '82000001', 1, 'JF0101', '1'),
 (11, '010000000011', 2, '泰和商贸', '82000011', 1, 'JF0101', '1');
INSERT INTO tcm_user_acct (user_id, acct_id, state) VALUES (1, 500001, '1'), (11, 500011, '1');

-- Orders: 1-6 hold (or held) rule 40; 11-16 for the overdue rules (accepted at 01000011
-- unless said). Dates relative to now keep the overdue cases true on any day.
INSERT INTO tbm_oper_his (ework_id, city_id, object_id, site_id, staff_id, user_id, cust_id, action_type_id, product_id, old_product_id, user_name, addr, sel_num, pay_status, install_flag, complete_flag, accept_date, finish_date, state) VALUES
 ('010000000001', '01', '01000001', '01000011', '010001', 1,  1, 1, 1,  NULL, '张一', '经七路1号', '82000001', '1', '1', '0', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-5 days'), NULL, '1'),
 ('010000000002', '01', '01000001', '01000011', '010001', 2,  1, 1, 1,  NULL, '张二', '经七路2号', '82000002', '1', '1', '0', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-5 days'), NULL, '1'),
 ('010000000003', '01', '01000001', '01000011', '010001', 3,  1, 1, 1,  NULL, '张三', '经七路3号', '82000003', '0', '1', '0', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-5 days'), NULL, '1'),
 ('010000000004', '01', '01000001', '01000011', '010001', 4,  1, 1, 1,  NULL, '张四', '经七路4号', '82000004', '1', '1', '0', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-5 days'), NULL, '1'),
 ('010000000005', '01', '01000001', '01000011', '010001', 5,  1, 1, 1,  NULL, '张五', '经七路5号', '82000005', '1', '1', '0', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-5 days'), NULL, '1'),
 ('010000000006', '01', '01000001', '01000011', '010001', 6,  1, 1, 1,  NULL, '张六', '经七路6号', '82000006', '1', '9', '0', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-5 days'), NULL, '1'),
 ('010000000011', '01', '01000001', '01000011', '010001', 11, 2, 1, 1,  NULL, '泰和商贸', '纬二路11号', '82000011', '1', '1', '0', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-40 days'), NULL, '1'),
 ('010000000012', '01', '01000001', '01000011', '010001', 12, 1, 1, 29, NULL, '李二', '纬二路12号', 'KD82000012', '2', '1', '0', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-40 days'), NULL, '1'),
 ('010000000013', '01', '01000001', '01000012', '010001', 13, 1, 1, 1,  NULL, '李三', '纬二路13号', '82000013', '1', '1', '0', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-40 days'), NULL, '1'),
 ('010000000014', '01', '01000001', '01000011', '010001', 14, 1, 1, 1,  NULL, '李四', '纬二路14号', '82000014', '1', '1', '0', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-10 days'), NULL, '1'),
 ('010000000015', '01', '01000001', '01000011', '010001', 15, 1, 1, 1,  NULL, '李五', '纬二路15号', '82000015', '1', '1', '1', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-40 days'), strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-35 days'), '1'),
 ('010000000016', '01', '01000001', '01000011', '010001', 16, 1, 5, 30, 1,    '李六', '纬二路16号', 'KD82000016', '1', '1', '1', strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-60 days'), strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-20 days'), '1');

INSERT INTO tbm_user_favour (ework_id, user_id, city_id, favour_id, pay_idea_id, init_pay_flag, action_flag, state) VALUES
 ('010000000001', 1, '01', 40, 40, '1', '1', '1'),
 ('010000000002', 2, '01', 40, 40, '1', '1', '1'),
 ('010000000003', 3, '01', 40, 40, '1', '1', '1'),
 ('010000000004', 4, '01', 40, 40, '1', '1', '1'),
 ('010000000005', 5, '01', 40, 40, '1', '2', '0'),
 ('010000000006', 6, '01', 40, 40, '1', '1', '1');

INSERT INTO tbm_pay_info (ework_id, pay_sub_id, must_cash, favour_cash, pay_sub_cash, state) VALUES
 ('010000000001', 1002, 200, 40, 160, '1'),
 ('010000000002', 1002, 100, 20, 80, '1'),
 ('010000000004', 1002, 200, 40, 160, '1'),
 ('010000000005', 1002, 200, 40, 160, '1'),
 ('010000000006', 1002, 200, 40, 160, '1'),
 ('010000000011', 1002, 200, 0, 200, '1'),
 ('010000000011', 1002, -15.5, 0, -15.5, '1'),
 ('010000000012', 1168, 160, 0, 160, '1'),
 ('010000000013', 1002, 200, 0, 200, '1'),
 ('010000000014', 1002, 200, 0, 200, '1'),
 ('010000000015', 1002, 200, 0, 200, '1'),
 ('010000000016', 1005, 100, 0, 100, '1');

-- Refund orders already there: discount refunds 101 and 102 open (102 paid back), 103 of
-- the other branch, 104 settled (order 4's); overdue refunds 201 (site 01000011) and 202
-- (site 01000012) open, 301 settled.
INSERT INTO tbm_return_ord (ework_id, return_type_id, user_name, cust_card_type, cust_card_no, acct_id, product_id, action_type_id, old_product_id, num, favour_rule_id, favour_id, acct_item_type_id, return_value, fact_value, return_flag, in_date, accept_date, return_date, hl_date, staff_id, site_id, object_id, addr, reason_id, branch_no, note) VALUES
 ('010000000101', '1', '朱八', '1', '370102198001011234', 500101, 1,  1, NULL, '82000101', 40, 40, 1002, 40,  NULL, '0', '2026-12-10 08:00:00', '2026-11-20 09:00:00', NULL, NULL, '010001', '01000011', '01000001', '明湖路21号', NULL, 'JF0101', '优惠调整退差价'),
 ('010000000102', '1', '何九', '4', '370100000000102', 500102, 29, 1, NULL, 'KD82000102', 40, 40, 1168, 60, NULL, '0', '2026-12-10 08:00:00', '2026-11-25 14:00:00', NULL, '2026-12-05 00:00:00', '010001', '01000012', '01000001', '大明湖路2号', NULL, 'JF0101', '话机降价退差价'),
 ('010000000103', '1', '东城用户', '1', '370102198001010103', NULL, 1, 1, NULL, '82000103', 40, 40, 1002, 40, NULL, '0', '2026-12-10 08:00:00', '2026-11-21 09:00:00', NULL, NULL, '010001', '01000021', '01000002', '东城路3号', NULL, 'JF0102', NULL),
 ('010000000004', '1', '张四', '1', '370102198001010004', NULL, 1, 1, NULL, '82000004', 40, 40, 1002, 60, 60, '1', '2026-12-01 08:00:00', '2026-11-01 09:00:00', '2026-12-02 10:00:00', NULL, '010001', '01000011', '01000001', '经七路4号', NULL, 'JF0101', NULL),
 ('010000000201', '2', '吕十', '1', '370102197909093344', 500201, 1, 1, NULL, '82000201', NULL, NULL, 1002, 200, NULL, '2', '2026-11-15 08:00:00', '2026-10-15 10:00:00', NULL, NULL, '010001', '01000011', '01000001', '千佛山路3号', '03', 'JF0101', '超期未装机退初装费'),
 ('010000000202', '2', '施一', '4', '370100000055555', 500202, 29, 1, NULL, 'KD82000202', NULL, NULL, 1168, 160, NULL, '2', '2026-11-20 08:00:00', '2026-10-20 11:00:00', NULL, NULL, '010001', '01000012', '01000001', '趵突泉南路6号', '01', 'JF0101', NULL),
 ('010000000301', '2', '孔二', '1', '370102198808088888', 500301, 1, 1, NULL, '82000301', NULL, NULL, 1002, 200, 200, '1', '2026-10-15 08:00:00', '2026-09-10 10:00:00', '2026-10-20 10:00:00', '2026-10-20 10:00:00', '010001', '01000011', '01000001', '山师东路1号', '02', 'JF0101', '已退款');
