-- One row per limited subject (an account name, an address): a decision on its limit locks the
-- row first, so that parallel attempts on several instances are counted one after another.
CREATE TABLE sys_rate_lock (
  kind TEXT NOT NULL,
  subject TEXT NOT NULL,
  at_unix BIGINT NOT NULL,
  PRIMARY KEY (kind, subject)
);
