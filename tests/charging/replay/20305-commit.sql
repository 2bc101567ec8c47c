-- Orders for committing charges (added to tests/charging/charging.sql for 20305-commit.replay).
-- Products 2, 29, 35 and 36 are priced with items of every collection way, so that a search
-- alone gives the mixes of ways the commit tells apart.
INSERT INTO tpm_product (product_id, product_name) VALUES
  (2, 'ISDN'), (29, '宽带IP'), (35, '光纤宽带'), (36, '校园宽带');
INSERT INTO tpm_action_toll (city_id, action_type_id, product_id, old_product_id, acct_item_type_id, price, print_flag, initial_type_id) VALUES
  ('00', 1, 2, 0, 1002, 200, '1', '01'), ('00', 1, 2, 0, 1011, 20, '1', '02'),
  ('00', 1, 29, 0, 1003, 20, '1', '02'), ('00', 1, 29, 0, 1010, 160, '1', '04'),
  ('00', 1, 35, 0, 1003, 20, '1', '02'), ('00', 1, 35, 0, 1001, 50, '1', '03'), ('00', 1, 35, 0, 1010, 160, '1', '04'),
  ('00', 1, 36, 0, 1131, 10, '0', '05');
-- Products 29 and 35 owe a guarantee unless one is on record.
INSERT INTO tbm_assure_reso (user_id, product_id, state) VALUES (200024, 29, '1'), (200025, 35, '1'), (200026, 36, '1');

INSERT INTO tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, user_id, action_type_id, product_id, pay_status,
                          pay_method, initial_type_id, install_flag, user_name, sel_num, state) VALUES
  ('012600000020', '0126000020', '01', '01000001', '01000011', 200020, 1, 1, '0', '1', '01', '0', '批量甲', '82000020', '1'),
  ('012600000021', '0126000020', '01', '01000001', '01000012', 200021, 1, 1, '0', '1', '01', '0', '批量乙', '82000021', '1'),
  ('012600000023', '0126000020', '01', '01000001', '01000011', 200023, 1, 2, '0', '1', '01', '0', '批量丙', '82000023', '1'),
  ('012600000022', '0126000022', '01', '01000001', '01000011', 200022, 1, 4, '0', '1', '01', '0', '预付户', '66000022', '1'),
  ('012600000024', '0126000024', '01', '01000001', '01000011', 200024, 1, 29, '0', '1', '01', '0', '装后户二', 'KD82000024', '1'),
  ('012600000025', '0126000025', '01', '01000001', '01000011', 200025, 1, 35, '0', '1', '01', '0', '装维户', 'KD82000025', '1'),
  ('012600000026', '0126000026', '01', '01000001', '01000011', 200026, 1, 36, '0', '1', '01', '0', '免费户二', 'KD82000026', '1'),
  ('012600000027', '0126000027', '01', '01000001', '01000011', 200027, 1, 1, '0', '1', '01', '0', '批量丁', '82000027', '1');
INSERT INTO tbm_oper_list (ework_id, ask_id, city_id, object_id, site_id, user_id, action_type_id, product_id, user_name, sel_num,
                           pay_status, install_flag, state)
  SELECT ework_id, ask_id, city_id, object_id, site_id, user_id, action_type_id, product_id, user_name, sel_num, pay_status,
         install_flag, state FROM tbm_oper_his WHERE ework_id >= '012600000020';
INSERT INTO tcm_user (user_id, ework_id, user_name, num, product_id, action_type_id, branch_no, city_id, state)
  SELECT user_id, ework_id, user_name, sel_num, product_id, action_type_id, 'JF0101', city_id, '1' FROM tbm_oper_his
  WHERE ework_id >= '012600000020';
INSERT INTO tbm_system (object_id, bill_note) VALUES ('01000001', '请妥善保管发票，遗失不补。');
-- The customer of order 1, printed when the invoice takes the customer name.
INSERT INTO tcm_cust (cust_id, cust_name, state) VALUES (300001, '泰和商贸有限公司', '1');
UPDATE tcm_user SET cust_id = 300001 WHERE user_id = 200001;
-- A branch that prints monthly invoices (character 30 of its site attributes).
INSERT INTO tsm_site_organ (site_id, site_name, bureau_id, site_type_id, object_id, city_id, site_attr, state) VALUES
  ('01000002', '东城分公司', '0101', '1', '01000002', '01', '000000000000000000000000000001', '1');
