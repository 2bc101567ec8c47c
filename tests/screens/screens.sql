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
