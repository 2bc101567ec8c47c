-- Orders, deposits and deferred fees for the pay-status reset (20307), the one-off invoice and
-- deposit refund (20315/20308) and install-first-charge-later (20314) tests, loaded after
-- db/schema.sql. City 01, branch 01000001, site 01000011 unless said.

insert into tsm_para_value (para_id, value_id, value, seq) values
    ('056', '0', '未缴费', 1), ('056', '1', '已收费', 2), ('056', '2', '部分收费', 3), ('056', '3', '划入下月', 4),
    ('056', '4', '划装机队', 5), ('056', '5', '装通后收', 6), ('056', '6', '免费', 7),
    ('059', '01', '现金', 1), ('059', '02', '支票', 2),
    ('066', '01', '营业直接收取', 1), ('066', '02', '划入下月', 2), ('066', '03', '划装机队', 3),
    ('066', '04', '装通后收', 4), ('066', '05', '免费', 5);

insert into tpm_action_type (action_type_id, action_type_name) values (1, '新装'), (3, '移机');
insert into tpm_product (product_id, product_name) values (1, '普通电话'), (29, '宽带IP');
insert into tpm_pack (pack_id, pack_name) values (2, '商务套餐');

-- 010004 works at the 10060 site; 010001 at an ordinary hall.
insert into tsm_site_organ (site_id, site_name, site_type_id, object_id, city_id) values
    ('01000001', '市区分公司', '1', '01000001', '01'),
    ('01000011', '中心营业厅', '2', '01000001', '01'),
    ('01000013', '10060客户服务中心', '2', '01000001', '01');
insert into tsm_staff (staff_id, staff_name, site_id) values ('010001', '王晓梅', '01000011'), ('010004', '孙立', '01000013');

-- Fee items: 1183/1191 deposits of a contract, 1592-1594 deposits of city 03 numbers. Items
-- with attrib char 6 '1' may go on a one-off invoice (char 8 too for city 07).
insert into tpm_acct_item_type (acct_item_type_id, acct_item_type_name, print_flag, attrib) values
    (1001, '工料费', '1', '00000110'),
    (1002, '初装费', '1', '00000100'),
    (1003, '手续费', '1', '00000100'),
    (1004, '调测费', '0', '00000000'),
    (1183, '终端押金', '1', '00000100'),
    (1191, '设备押金', '1', '00000100'),
    (1592, '小灵通押金100元', '1', '00000100'),
    (1593, '小灵通押金200元', '1', '00000100'),
    (1594, '充值卡押金', '1', '00000100');
insert into tpm_city_toll (city_id, acct_item_type_id) values ('03', 1002), ('03', 1592);

-- 01A000 unpaid with a saved fee row; 01A001 charged; 01A006 free; 01A009 cancelled.
insert into tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, staff_id, user_id, action_type_id, product_id,
                          old_product_id, pack_id, user_name, addr, sel_num, old_num, pay_status, initial_type_id, install_flag, state) values
    ('01A000', 'A000', '01', '01000001', '01000011', '010001', 900, 1, 1, NULL, 2, '张三', '经七路100号', '82010001', NULL, '0', '01', '0', '1'),
    ('01A001', 'A001', '01', '01000001', '01000011', '010001', 901, 1, 1, NULL, NULL, '李四', '经七路101号', '82010002', NULL, '1', '01', '0', '1'),
    ('01A006', 'A006', '01', '01000001', '01000011', '010001', 906, 3, 1, 1, NULL, '孙八', '和平路20号', '82010008', '82010007', '6', '05', '0', '1'),
    ('01D001', 'D001', '01', '01000001', '01000011', '010001', 911, 1, 1, NULL, NULL, '赵六', '历山路66号', '82010006', NULL, '4', '03', '0', '1'),
    ('01D002', 'D002', '01', '01000001', '01000011', '010001', 912, 1, 29, NULL, NULL, '钱七', '文化东路9号', 'KD82010007', NULL, '1', '04', '0', '1');
insert into tbm_oper_list (ework_id, ask_id, city_id, object_id, site_id, staff_id, user_id, action_type_id, product_id,
                           user_name, addr, sel_num, pay_status, pay_method, initial_type_id, sub_oper_id, state)
    select ework_id, ask_id, city_id, object_id, site_id, staff_id, user_id, action_type_id, product_id,
           user_name, addr, sel_num, pay_status, '01', initial_type_id, '普通电话新装', state
      from tbm_oper_his where ework_id in ('01A000', '01D001', '01D002');

insert into tbm_pay_record (ework_id, pay_record, ask_id, inout_flag, fact_cash, must_cash, pay_type, initial_type_id, state) values
    ('01A000', 1, 'A000', '+', 0, 220, '01', '01', '0'),
    ('01A001', 1, 'A001', '+', 220, 220, '01', '01', '1'),
    ('01A006', 1, 'A006', '+', 0, 20, '01', '05', '6'),
    ('01D001', 1, 'D001', '+', 0, 280, '01', '03', '4'),
    ('01D002', 1, 'D002', '+', 20, 20, '01', '04', '1');
insert into tbm_pay_info (pay_info_id, ework_id, ask_id, pay_record, pay_sub_id, must_cash, favour_cash, pay_sub_cash,
                          initial_type_id, print_flag, state) values
    (1, '01A000', 'A000', 1, 1002, 200, 0, 200, '01', '1', '0'),
    (2, '01A000', 'A000', 1, 1003, 20, 0, 20, '01', '1', '0'),
    (3, '01A001', 'A001', 1, 1002, 200, 0, 200, '01', '1', '1'),
    (4, '01D001', 'D001', 1, 1001, 50, 0, 50, '03', '1', '0'),
    (5, '01D001', 'D001', 1, 1002, 200, 0, 200, '03', '1', '0'),
    (6, '01D001', 'D001', 1, 1004, 30, 0, 30, '03', '0', '0'),
    (7, '01D002', 'D002', 1, 1003, 20, 0, 20, '04', '1', '1');
insert into tbm_reso_change (ework_id, user_id, state) values ('01D001', 911, '1');
insert into tcm_user_acct (user_id, acct_id, state) values (911, 500911, '1');

-- Deposits: two under contract 500003, one of order 01A000; in city 03 (branch 03000001) a
-- deposit recorded for number 73010002 and two of the user of 73010003.
insert into tbm_extend_pay (extend_id, user_id, ework_id, city_id, object_id, note, note_one, note_three, pay_cash, pay_state, state) values
    (1, 903, '500003', '01', '01000001', '设备押金', '1191', '李四', 300, '1', '1'),
    (2, 903, '500003', '01', '01000001', '终端押金', '1183', '李四', 200, '1', '1'),
    (3, 900, '01A000', '01', '01000001', '小灵通押金', '1592', '张三', 150, '1', '1'),
    (4, 302, '03A002', '03', '03000001', '小灵通押金100元', '1592', '73010002', 100, '1', '1'),
    (5, 303, '03A003', '03', '03000001', '小灵通押金200元', '1593', '许八', 200, '1', '1'),
    (6, 303, '03A003', '03', '03000001', '充值卡押金', '1594', '许八', 50, '1', '1');
insert into tcm_user (user_id, ework_id, user_name, num, city_id, state, finish_flag) values
    (302, '03A002', '尤六', '73010002', '03', '1', '1'),
    (303, '03A003', '许八', '73010003', '03', '1', '1');

-- Invoice number FP001 is used.
insert into tbm_oncebill_print (print_id, bill_number, acct_item_type_id, self_cash, bill_type, object_id, site_id, staff_id, user_name, num) values
    (1, 'FP001', 1003, 20, '1', '01000001', '01000011', '010001', '刘先生', '82019999');
