-- Order numbers from one sequence per kind instead of the kind's counter row. Every preadd of
-- every store took that row and held it to its commit, so two stores asking for numbers at once
-- waited for each other; a sequence hands out the next number at once and holds nothing. A
-- number taken by a transaction that does not commit is skipped, like an issued number that is
-- never added. Each sequence starts after the last number its row gave.
DO $$
DECLARE
  counter RECORD;
BEGIN
  FOR counter IN SELECT kind, value FROM order_number_counter LOOP
    EXECUTE format('CREATE SEQUENCE %I START WITH %s', 'order_number_' || counter.kind,
                   counter.value + 1);
  END LOOP;
END $$;
DROP TABLE order_number_counter;
