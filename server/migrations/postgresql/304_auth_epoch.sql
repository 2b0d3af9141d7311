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
INSERT INTO auth_epoch (id, value) VALUES (1, floor(random() * 1000000000000000)::BIGINT);

CREATE FUNCTION auth_epoch_bump() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE auth_epoch SET value = value + 1 WHERE id = 1;
  RETURN NULL;
END $$;

CREATE TRIGGER sys_session_auth_epoch AFTER UPDATE OF revoked, expires_unix OR DELETE ON sys_session
  FOR EACH STATEMENT EXECUTE FUNCTION auth_epoch_bump();
CREATE TRIGGER sys_user_auth_epoch AFTER UPDATE OR DELETE ON sys_user
  FOR EACH STATEMENT EXECUTE FUNCTION auth_epoch_bump();
CREATE TRIGGER sys_user_role_auth_epoch AFTER INSERT OR UPDATE OR DELETE ON sys_user_role
  FOR EACH STATEMENT EXECUTE FUNCTION auth_epoch_bump();
CREATE TRIGGER sys_role_auth_epoch AFTER UPDATE OR DELETE ON sys_role
  FOR EACH STATEMENT EXECUTE FUNCTION auth_epoch_bump();
CREATE TRIGGER sys_role_menu_auth_epoch AFTER INSERT OR UPDATE OR DELETE ON sys_role_menu
  FOR EACH STATEMENT EXECUTE FUNCTION auth_epoch_bump();
CREATE TRIGGER sys_menu_auth_epoch AFTER UPDATE OR DELETE ON sys_menu
  FOR EACH STATEMENT EXECUTE FUNCTION auth_epoch_bump();
CREATE TRIGGER sys_dept_auth_epoch AFTER UPDATE OR DELETE ON sys_dept
  FOR EACH STATEMENT EXECUTE FUNCTION auth_epoch_bump();
