-- The change feed of the order lists. Every order change takes the next number of the one clock
-- row and writes it as the version of the order's department and kind, in the transaction of
-- the change itself: a client that saw version V asks which kinds of its scope hold a version
-- above V. Taking the clock row also orders the commits, so no change can commit with a version
-- below one already seen.
CREATE TABLE order_change_clock (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  version BIGINT NOT NULL
);
INSERT INTO order_change_clock (id, version) VALUES (1, 0);

CREATE TABLE order_change (
  dept_id BIGINT NOT NULL,
  kind TEXT NOT NULL,
  version BIGINT NOT NULL,
  PRIMARY KEY (dept_id, kind)
);
-- A store's question is one range of the first index, everyone's one range of the second; both
-- are answered from the index alone.
CREATE INDEX order_change_dept_version ON order_change (dept_id, version, kind);
CREATE INDEX order_change_version ON order_change (version, kind);
