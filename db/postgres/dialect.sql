-- The functions the Oracle dialect's statements call (ora_to_char, ora_add, ...), for a
-- front-office database on PostgreSQL. The server runs this file at every start, after
-- db/schema.sql made the tables; every definition replaces the one before.
--
-- Values follow the SQLite store's conventions: dates are text 'YYYY-MM-DD HH24:MI:SS',
-- amounts NUMERIC, '' is NULL. A function that takes text treats a value in the date form as a
-- date and any other as a number, as Oracle converts implicitly.

-- SYSDATE: local time, or the time fixed for tests and demonstrations with
--   ALTER DATABASE <db> SET zorvik.sysdate = 'YYYY-MM-DD HH24:MI:SS'
CREATE OR REPLACE FUNCTION ora_sysdate() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('zorvik.sysdate', true), ''),
                  to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'))
$$;

-- Raises an Oracle error from an expression.
CREATE OR REPLACE FUNCTION ora_fail(message text) RETURNS text LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RAISE EXCEPTION '%', message;
END
$$;

CREATE OR REPLACE FUNCTION ora_isdate(v text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT v ~ '^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$'
$$;

CREATE OR REPLACE FUNCTION ora_ts(v text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT to_timestamp(v, 'YYYY-MM-DD HH24:MI:SS')::timestamp
$$;

CREATE OR REPLACE FUNCTION ora_dt(t timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT to_char(t, 'YYYY-MM-DD HH24:MI:SS')
$$;

-- A number as Oracle writes it: 12.50 -> 12.5, 0.5 -> .5, 100.00 -> 100.
CREATE OR REPLACE FUNCTION ora_numtext(n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT regexp_replace(trim_scale(n)::text, '^(-?)0\.', '\1.')
$$;

-- STABLE, not IMMUTABLE: the planner would otherwise try constants of branches never taken
-- (TRUNC(date, 'dd') would fail on 'dd' as a number).
CREATE OR REPLACE FUNCTION ora_num(v text) RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN nullif(v, '')::numeric;
EXCEPTION WHEN invalid_text_representation THEN
  RAISE EXCEPTION 'ORA-01722: invalid number';
END
$$;

-- Conversions ---------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION ora_to_char(n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_numtext(n)
$$;
CREATE OR REPLACE FUNCTION ora_to_char(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(v, '')
$$;
-- A number too wide for its format is all '#', as wide as the format and its sign.
CREATE OR REPLACE FUNCTION ora_to_char(n numeric, fmt text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN r ~ '^ *#+$' THEN repeat('#', length(r)) ELSE r END FROM (SELECT to_char(n, fmt) AS r) AS t
$$;
CREATE OR REPLACE FUNCTION ora_to_char(v text, fmt text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN nullif(v, '') IS NULL OR fmt IS NULL THEN NULL
              WHEN ora_isdate(v) THEN to_char(ora_ts(v), fmt)
              ELSE ora_to_char(ora_num(v), fmt) END
$$;

CREATE OR REPLACE FUNCTION ora_to_date(v text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN nullif(v, '') IS NULL THEN NULL
              WHEN ora_isdate(v) THEN v
              ELSE ora_dt(to_timestamp(v, 'YYYY-MM-DD HH24:MI:SS')::timestamp) END
$$;
CREATE OR REPLACE FUNCTION ora_to_date(v text, fmt text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN nullif(v, '') IS NULL OR fmt IS NULL THEN NULL
              ELSE ora_dt(to_timestamp(v, replace(replace(lower(fmt), 'rr', 'yy'), 'mi', 'MI'))::timestamp) END
$$;

CREATE OR REPLACE FUNCTION ora_to_number(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT n $$;
CREATE OR REPLACE FUNCTION ora_to_number(v text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT ora_num(v) $$;
CREATE OR REPLACE FUNCTION ora_to_number(v text, fmt text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN fmt IS NULL THEN NULL ELSE to_number(nullif(v, ''), fmt) END
$$;

-- Strings -------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION ora_substr(s text, p numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(CASE WHEN trunc(p) >= 0 THEN substr(s, greatest(trunc(p), 1)::int)
                     WHEN -trunc(p) > length(s) THEN NULL
                     ELSE substr(s, (length(s) + trunc(p) + 1)::int) END, '')
$$;
CREATE OR REPLACE FUNCTION ora_substr(s text, p numeric, l numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN trunc(l) < 1 THEN NULL ELSE left(ora_substr(s, p), trunc(l)::int) END
$$;
CREATE OR REPLACE FUNCTION ora_substr(n numeric, p numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_substr(ora_numtext(n), p)
$$;
CREATE OR REPLACE FUNCTION ora_substr(n numeric, p numeric, l numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_substr(ora_numtext(n), p, l)
$$;

CREATE OR REPLACE FUNCTION ora_instr(s text, sub text, p numeric DEFAULT 1, occ numeric DEFAULT 1)
RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  n integer := length(s);
  k integer;
  found integer := 0;
BEGIN
  IF s IS NULL OR sub IS NULL OR p IS NULL OR occ IS NULL THEN RETURN NULL; END IF;
  IF occ < 1 THEN RAISE EXCEPTION 'ORA-01428: argument ''%'' is out of range', occ; END IF;
  IF p = 0 THEN RETURN 0; END IF;
  IF p > 0 THEN
    FOR k IN p::int .. n LOOP
      IF substr(s, k, length(sub)) = sub THEN
        found := found + 1;
        IF found = occ THEN RETURN k; END IF;
      END IF;
    END LOOP;
  ELSE
    FOR k IN REVERSE n + p::int + 1 .. 1 LOOP
      IF k <= n AND substr(s, k, length(sub)) = sub THEN
        found := found + 1;
        IF found = occ THEN RETURN k; END IF;
      END IF;
    END LOOP;
  END IF;
  RETURN 0;
END
$$;

CREATE OR REPLACE FUNCTION ora_length(s text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT length(nullif(s, ''))
$$;
CREATE OR REPLACE FUNCTION ora_length(n numeric) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT length(ora_numtext(n))
$$;
-- Bytes in the back end's character set (GBK): one for ASCII, two for other characters.
CREATE OR REPLACE FUNCTION ora_lengthb(s text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(length(s) + length(regexp_replace(s, '[\x01-\x7f]', '', 'g')), 0)
$$;

CREATE OR REPLACE FUNCTION ora_lpad(s text, n numeric, f text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(lpad(s, trunc(n)::int, f), '')
$$;
CREATE OR REPLACE FUNCTION ora_lpad(s numeric, n numeric, f text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_lpad(ora_numtext(s), n, f)
$$;
CREATE OR REPLACE FUNCTION ora_rpad(s text, n numeric, f text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(rpad(s, trunc(n)::int, f), '')
$$;
CREATE OR REPLACE FUNCTION ora_rpad(s numeric, n numeric, f text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_rpad(ora_numtext(s), n, f)
$$;
CREATE OR REPLACE FUNCTION ora_ltrim(s text, t text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(ltrim(s, t), '')
$$;
CREATE OR REPLACE FUNCTION ora_rtrim(s text, t text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(rtrim(s, t), '')
$$;
-- mode 0 both ends, 1 leading, 2 trailing
CREATE OR REPLACE FUNCTION ora_trim(mode integer, t text, s text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(CASE mode WHEN 1 THEN ltrim(s, t) WHEN 2 THEN rtrim(s, t) ELSE btrim(s, t) END, '')
$$;
CREATE OR REPLACE FUNCTION ora_replace(s text, f text, r text DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(CASE WHEN nullif(f, '') IS NULL THEN s ELSE replace(s, f, coalesce(r, '')) END, '')
$$;
CREATE OR REPLACE FUNCTION ora_translate(s text, f text, t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT nullif(translate(s, f, t), '')
$$;
CREATE OR REPLACE FUNCTION ora_upper(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT upper(s) $$;
CREATE OR REPLACE FUNCTION ora_lower(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT lower(s) $$;
CREATE OR REPLACE FUNCTION ora_initcap(s text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT initcap(s) $$;
CREATE OR REPLACE FUNCTION ora_chr(n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT chr(n::int) $$;
CREATE OR REPLACE FUNCTION ora_ascii(s text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT ascii(nullif(s, ''))
$$;

-- Numbers and dates ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION ora_add(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT a + b $$;
CREATE OR REPLACE FUNCTION ora_add(a text, b numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN ora_isdate(a) THEN ora_dt(ora_ts(a) + round(b * 86400) * interval '1 second')
              ELSE ora_numtext(ora_num(a) + b) END
$$;
CREATE OR REPLACE FUNCTION ora_add(a numeric, b text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_add(b, a)
$$;
CREATE OR REPLACE FUNCTION ora_add(a text, b text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN ora_isdate(a) AND ora_isdate(b) THEN ora_fail('ORA-00975: date + date not allowed')
              WHEN ora_isdate(b) THEN ora_add(b, ora_num(a)) ELSE ora_add(a, ora_num(b)) END
$$;
CREATE OR REPLACE FUNCTION ora_sub(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT a - b $$;
CREATE OR REPLACE FUNCTION ora_sub(a text, b numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN ora_isdate(a) THEN ora_dt(ora_ts(a) - round(b * 86400) * interval '1 second')
              ELSE ora_numtext(ora_num(a) - b) END
$$;
CREATE OR REPLACE FUNCTION ora_sub(a numeric, b text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT a - ora_num(b)
$$;
-- date - date is the days between them
CREATE OR REPLACE FUNCTION ora_sub(a text, b text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN ora_isdate(a) AND ora_isdate(b)
              THEN trim_scale(round((extract(epoch FROM ora_ts(a) - ora_ts(b)) / 86400)::numeric, 15))
              WHEN ora_isdate(a) THEN ora_fail('ORA-00932: inconsistent datatypes: expected DATE got NUMBER')::numeric
              ELSE ora_num(a) - ora_num(b) END
$$;
CREATE OR REPLACE FUNCTION ora_mul(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT a * b $$;
CREATE OR REPLACE FUNCTION ora_div(a numeric, b numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF b = 0 THEN RAISE EXCEPTION 'ORA-01476: divisor is equal to zero'; END IF;
  RETURN trim_scale(round(a / b, 15));
END
$$;
CREATE OR REPLACE FUNCTION ora_neg(a numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT -a $$;

CREATE OR REPLACE FUNCTION ora_round(n numeric, d numeric DEFAULT 0) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT round(n, d::int)
$$;
CREATE OR REPLACE FUNCTION ora_trunc(n numeric, d numeric DEFAULT 0) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT trunc(n, d::int)
$$;
-- TRUNC of a date: to the day, or to the unit of the format (yyyy, mm, dd, hh24, mi)
CREATE OR REPLACE FUNCTION ora_trunc(v text, fmt text DEFAULT 'dd') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN NOT ora_isdate(v) THEN ora_numtext(trunc(ora_num(v), coalesce(ora_num(fmt), 0)::int))
              ELSE ora_dt(date_trunc(CASE lower(fmt) WHEN 'yyyy' THEN 'year' WHEN 'yy' THEN 'year' WHEN 'y' THEN 'year'
                                       WHEN 'mm' THEN 'month' WHEN 'mon' THEN 'month' WHEN 'month' THEN 'month'
                                       WHEN 'hh' THEN 'hour' WHEN 'hh24' THEN 'hour' WHEN 'mi' THEN 'minute'
                                       ELSE 'day' END, ora_ts(v))) END
$$;
CREATE OR REPLACE FUNCTION ora_mod(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN b = 0 THEN a ELSE mod(a, b) END
$$;
CREATE OR REPLACE FUNCTION ora_ceil(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT ceil(n) $$;
CREATE OR REPLACE FUNCTION ora_floor(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT floor(n) $$;
CREATE OR REPLACE FUNCTION ora_abs(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT abs(n) $$;
CREATE OR REPLACE FUNCTION ora_sign(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT sign(n) $$;
CREATE OR REPLACE FUNCTION ora_power(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT power(a, b) $$;
CREATE OR REPLACE FUNCTION ora_sqrt(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT sqrt(n) $$;
CREATE OR REPLACE FUNCTION ora_exp(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT exp(n) $$;
CREATE OR REPLACE FUNCTION ora_ln(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT ln(n) $$;
CREATE OR REPLACE FUNCTION ora_log(b numeric, n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT log(b, n) $$;

CREATE OR REPLACE FUNCTION ora_add_months(v text, n numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_dt(CASE WHEN ora_ts(v) = date_trunc('month', ora_ts(v)) + interval '1 month' - interval '1 day'
                                        + (ora_ts(v) - date_trunc('day', ora_ts(v)))
                     THEN date_trunc('month', ora_ts(v) + trunc(n)::int * interval '1 month') + interval '1 month'
                          - interval '1 day' + (ora_ts(v) - date_trunc('day', ora_ts(v)))
                     ELSE ora_ts(v) + trunc(n)::int * interval '1 month' END)
$$;
CREATE OR REPLACE FUNCTION ora_last_day(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_dt(date_trunc('month', ora_ts(v)) + interval '1 month' - interval '1 day'
                + (ora_ts(v) - date_trunc('day', ora_ts(v))))
$$;
CREATE OR REPLACE FUNCTION ora_months_between(a text, b text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT trim_scale(round(((extract(year FROM ora_ts(a)) - extract(year FROM ora_ts(b))) * 12
          + extract(month FROM ora_ts(a)) - extract(month FROM ora_ts(b))
          + (extract(epoch FROM ora_ts(a) - date_trunc('month', ora_ts(a)))
             - extract(epoch FROM ora_ts(b) - date_trunc('month', ora_ts(b)))) / (31 * 86400))::numeric, 15))
$$;
CREATE OR REPLACE FUNCTION ora_extract(field text, v text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT date_part(CASE field WHEN 'YEAR' THEN 'year' WHEN 'MONTH' THEN 'month' WHEN 'DAY' THEN 'day'
                              WHEN 'HOUR' THEN 'hour' WHEN 'MINUTE' THEN 'minute' ELSE 'second' END,
                   ora_ts(v))::int
$$;

-- Sequences are PostgreSQL sequences, named in lower case.
CREATE OR REPLACE FUNCTION ora_nextval(name text) RETURNS bigint LANGUAGE sql VOLATILE AS $$
  SELECT nextval(quote_ident(lower(name)))
$$;
CREATE OR REPLACE FUNCTION ora_currval(name text) RETURNS bigint LANGUAGE sql VOLATILE AS $$
  SELECT currval(quote_ident(lower(name)))
$$;
CREATE OR REPLACE FUNCTION ora_sys_guid() RETURNS text LANGUAGE sql VOLATILE AS $$
  SELECT upper(replace(gen_random_uuid()::text, '-', ''))
$$;
CREATE OR REPLACE FUNCTION ora_userenv(what text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE upper(what) WHEN 'SESSIONID' THEN pg_backend_pid()::text WHEN 'LANGUAGE' THEN 'SIMPLIFIED CHINESE_CHINA.ZHS16GBK'
              ELSE NULL END
$$;

-- Values of any type as the text Oracle gives (the back end's functions return text).
CREATE OR REPLACE FUNCTION ora_valtext(v numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT ora_numtext(v) $$;
CREATE OR REPLACE FUNCTION ora_valtext(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION ora_valtext(v boolean) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN v THEN '1' WHEN NOT v THEN '0' END
$$;

-- Text compared with a number: the text is read as a number, as Oracle converts it (and as a
-- SQLite column of number affinity compares). Text that is no number equals no number.
CREATE OR REPLACE FUNCTION ora_eq_tn(a text, b numeric) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN a ~ '^\s*[-+]?(\d+\.?\d*|\.\d+)\s*$' THEN a::numeric = b ELSE false END
$$;
CREATE OR REPLACE FUNCTION ora_eq_nt(a numeric, b text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT ora_eq_tn(b, a)
$$;
CREATE OR REPLACE FUNCTION ora_ne_tn(a text, b numeric) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT NOT ora_eq_tn(a, b)
$$;
CREATE OR REPLACE FUNCTION ora_ne_nt(a numeric, b text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$
  SELECT NOT ora_eq_tn(b, a)
$$;
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_type l ON l.oid = o.oprleft JOIN pg_type r ON r.oid = o.oprright
                 WHERE o.oprname = '=' AND l.typname = 'text' AND r.typname = 'numeric') THEN
    CREATE OPERATOR = (LEFTARG = text, RIGHTARG = numeric, FUNCTION = ora_eq_tn);
    CREATE OPERATOR = (LEFTARG = numeric, RIGHTARG = text, FUNCTION = ora_eq_nt);
    CREATE OPERATOR <> (LEFTARG = text, RIGHTARG = numeric, FUNCTION = ora_ne_tn);
    CREATE OPERATOR <> (LEFTARG = numeric, RIGHTARG = text, FUNCTION = ora_ne_nt);
  END IF;
END
$$;
