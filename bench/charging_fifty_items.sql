-- Fee items 8001-8050 priced for action 201 on product 201, and two orders of that kind in one
-- application (0199990050), for the benchmarks of selecting an order with 50 fee items.
insert into tpm_action_type (action_type_id, action_type_name) values (201, '批量测试');
insert into tpm_product (product_id, product_name, product_type_id, attrib) values (201, '测试产品', '1', '000000001');
insert into tpm_acct_item_type (acct_item_type_id, acct_item_type_name, print_flag, payment_flag, attrib)
with recursive n(i) as (select 1 union all select i + 1 from n where i < 50)
select 8000 + i, '测试费用' || i, '1', '01', '0000000000' from n;
insert into tpm_action_toll (city_id, action_type_id, product_id, old_product_id, acct_item_type_id, price)
with recursive n(i) as (select 1 union all select i + 1 from n where i < 50)
select '00', 201, 201, 0, 8000 + i, i + 0.5 from n;
insert into tbm_oper_his (ework_id, ask_id, city_id, object_id, site_id, staff_id, user_id, action_type_id, product_id,
                          user_name, sel_num, pay_status, pay_method, initial_type_id, install_flag, state) values
 ('019999000050', '0199990050', '01', '01000001', '01000011', '010001', 100050, 201, 201, '五十项甲', '82999950', '0', '01', '01', '1', '1'),
 ('019999000051', '0199990050', '01', '01000001', '01000011', '010001', 100051, 201, 201, '五十项乙', '82999951', '0', '01', '01', '1', '1');
insert into tbm_oper_list (ework_id, ask_id, city_id, action_type_id, product_id, install_flag, change_sound, state) values
 ('019999000050', '0199990050', '01', 201, 201, '1', '0', '1'),
 ('019999000051', '0199990050', '01', 201, 201, '1', '0', '1');
insert into tcm_user (user_id, ework_id, user_name, num, product_id, branch_no, state) values
 (100050, '019999000050', '五十项甲', '82999950', 201, 'JF0101', '1'),
 (100051, '019999000051', '五十项乙', '82999951', 201, 'JF0101', '1');
insert into tbm_reso_change (ework_id, user_id, state) values
 ('019999000050', 100050, '1'), ('019999000051', 100051, '1');
insert into tcm_acct (acct_id, acct_name, city_id) values (599950, '五十项甲', '01'), (599951, '五十项乙', '01');
insert into tcm_user_acct (user_id, acct_id, state) values (100050, 599950, '1'), (100051, 599951, '1');
