-- A number that changes whenever anything a signed-in user's standing is read from changes:
-- a session revoked, ended or removed, a user, role, department or menu entry changed, a role
-- given or taken, a grant added or removed. Servers keep the users they have recently signed in
-- together with this number and trust that copy only while the number is unchanged, so every
-- change, by any server instance or the command line, counts from the very next request. It
-- starts at a random value, so two databases never share one.

CREATE TABLE auth_epoch (
  id INTEGER PRIMARY KEY,
  value BIGINT NOT NULL
);
INSERT INTO auth_epoch (id, value) VALUES (1, abs(random() % 1000000000000000));

CREATE TRIGGER sys_session_auth_epoch_update AFTER UPDATE OF revoked, expires_unix ON sys_session BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_session_auth_epoch_delete AFTER DELETE ON sys_session BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_user_auth_epoch_update AFTER UPDATE ON sys_user BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_user_auth_epoch_delete AFTER DELETE ON sys_user BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_user_role_auth_epoch_insert AFTER INSERT ON sys_user_role BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_user_role_auth_epoch_update AFTER UPDATE ON sys_user_role BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_user_role_auth_epoch_delete AFTER DELETE ON sys_user_role BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_role_auth_epoch_update AFTER UPDATE ON sys_role BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_role_auth_epoch_delete AFTER DELETE ON sys_role BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_role_menu_auth_epoch_insert AFTER INSERT ON sys_role_menu BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_role_menu_auth_epoch_update AFTER UPDATE ON sys_role_menu BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_role_menu_auth_epoch_delete AFTER DELETE ON sys_role_menu BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_menu_auth_epoch_update AFTER UPDATE ON sys_menu BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_menu_auth_epoch_delete AFTER DELETE ON sys_menu BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_dept_auth_epoch_update AFTER UPDATE ON sys_dept BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
CREATE TRIGGER sys_dept_auth_epoch_delete AFTER DELETE ON sys_dept BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
END;
