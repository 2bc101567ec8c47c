-- 100,000 rows of ten columns in table big (tests/fixtures/transport_schema.sql), for the
-- benchmarks that read a large result.
insert into big
with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000)
select i, 'name ' || i, 'addr ' || i, '0101' || i, 'x', 'yy', 'zzz', '2026-12-01 10:00:00', 'note',
       'code' || (i % 7), i * 0.01 from n;
