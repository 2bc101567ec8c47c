-- Parameter rows stored out of list order, with an inactive row and two rows of one seq.
INSERT INTO tsm_para_value (para_id, value_id, value, seq, state) VALUES
  ('066', '03', '装维收费', 3, '1'),
  ('066', '01', '营业前台收费', 1, '1'),
  ('066', '09', '停用的方式', 0, '0'),
  ('066', '02', '下月收取', 2, '1'),
  ('059', '2', '支票', 1, '1'),
  ('059', '1', '现金', 1, '1'),
  ('057', 'X', NULL, 1, '1');
