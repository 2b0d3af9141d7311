-- How many log rows each combination of the list filters' columns holds (module, method and
-- operator; account, status, address and place). Triggers keep these rows in the writing
-- transaction, so a log list without a time range reads its exact total from them. Log rows
-- are only added and deleted, never changed.

CREATE TABLE sys_oper_log_tally (
  title TEXT NOT NULL,
  request_method TEXT NOT NULL,
  oper_name TEXT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (title, request_method, oper_name)
);
INSERT INTO sys_oper_log_tally (title, request_method, oper_name, n) SELECT title, request_method, oper_name, COUNT(*) FROM sys_oper_log GROUP BY title, request_method, oper_name;

CREATE TRIGGER sys_oper_log_tally_insert AFTER INSERT ON sys_oper_log BEGIN
  INSERT INTO sys_oper_log_tally (title, request_method, oper_name, n) VALUES (NEW.title, NEW.request_method, NEW.oper_name, 1)
    ON CONFLICT (title, request_method, oper_name) DO UPDATE SET n = n + 1;
END;

CREATE TRIGGER sys_oper_log_tally_delete AFTER DELETE ON sys_oper_log BEGIN
  UPDATE sys_oper_log_tally SET n = n - 1
    WHERE title = OLD.title AND request_method = OLD.request_method AND oper_name = OLD.oper_name;
END;

CREATE TABLE sys_login_log_tally (
  login_name TEXT NOT NULL,
  status INTEGER NOT NULL,
  ipaddr TEXT NOT NULL,
  login_location TEXT NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY (login_name, status, ipaddr, login_location)
);
INSERT INTO sys_login_log_tally (login_name, status, ipaddr, login_location, n) SELECT login_name, status, ipaddr, login_location, COUNT(*) FROM sys_login_log GROUP BY login_name, status, ipaddr, login_location;

CREATE TRIGGER sys_login_log_tally_insert AFTER INSERT ON sys_login_log BEGIN
  INSERT INTO sys_login_log_tally (login_name, status, ipaddr, login_location, n) VALUES (NEW.login_name, NEW.status, NEW.ipaddr, NEW.login_location, 1)
    ON CONFLICT (login_name, status, ipaddr, login_location) DO UPDATE SET n = n + 1;
END;

CREATE TRIGGER sys_login_log_tally_delete AFTER DELETE ON sys_login_log BEGIN
  UPDATE sys_login_log_tally SET n = n - 1
    WHERE login_name = OLD.login_name AND status = OLD.status AND ipaddr = OLD.ipaddr AND login_location = OLD.login_location;
END;
