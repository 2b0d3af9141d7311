-- Organisation, accounts, roles and menus.
CREATE TABLE sys_dept (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent_id BIGINT NOT NULL DEFAULT 0,
  dept_name TEXT NOT NULL,
  order_num INTEGER NOT NULL DEFAULT 0,
  leader TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  status INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL DEFAULT ''
);

CREATE TABLE sys_post (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  post_code TEXT NOT NULL,
  post_name TEXT NOT NULL,
  post_sort INTEGER NOT NULL DEFAULT 0,
  status INTEGER NOT NULL DEFAULT 1,
  remark TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL DEFAULT ''
);

CREATE TABLE sys_user (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_name TEXT NOT NULL UNIQUE,
  user_nickname TEXT NOT NULL DEFAULT '',
  user_password TEXT NOT NULL,
  mobile TEXT NOT NULL DEFAULT '',
  user_email TEXT NOT NULL DEFAULT '',
  sex INTEGER NOT NULL DEFAULT 0,
  avatar TEXT NOT NULL DEFAULT '',
  signature TEXT NOT NULL DEFAULT '',
  remark TEXT NOT NULL DEFAULT '',
  user_status INTEGER NOT NULL DEFAULT 1,
  is_admin INTEGER NOT NULL DEFAULT 0,
  dept_id BIGINT NOT NULL DEFAULT 0,
  last_login_ip TEXT NOT NULL DEFAULT '',
  last_login_time TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL DEFAULT ''
);
CREATE INDEX sys_user_dept ON sys_user (dept_id);

CREATE TABLE sys_user_post (
  user_id BIGINT NOT NULL,
  post_id BIGINT NOT NULL,
  PRIMARY KEY (user_id, post_id)
);

CREATE TABLE sys_role (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  status INTEGER NOT NULL DEFAULT 1,
  list_order INTEGER NOT NULL DEFAULT 0,
  remark TEXT NOT NULL DEFAULT '',
  data_scope INTEGER NOT NULL DEFAULT 3,
  is_super INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL DEFAULT ''
);

CREATE TABLE sys_user_role (
  user_id BIGINT NOT NULL,
  role_id BIGINT NOT NULL,
  PRIMARY KEY (user_id, role_id)
);

CREATE TABLE sys_menu (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  pid BIGINT NOT NULL DEFAULT 0,
  name TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  icon TEXT NOT NULL DEFAULT '',
  remark TEXT NOT NULL DEFAULT '',
  menu_type INTEGER NOT NULL DEFAULT 0,
  weigh INTEGER NOT NULL DEFAULT 0,
  is_hide INTEGER NOT NULL DEFAULT 0,
  path TEXT NOT NULL DEFAULT '',
  component TEXT NOT NULL DEFAULT '',
  is_link INTEGER NOT NULL DEFAULT 0,
  link_url TEXT NOT NULL DEFAULT '',
  is_iframe INTEGER NOT NULL DEFAULT 0,
  is_cached INTEGER NOT NULL DEFAULT 0,
  is_affix INTEGER NOT NULL DEFAULT 0,
  redirect TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL DEFAULT ''
);
CREATE INDEX sys_menu_pid ON sys_menu (pid);

CREATE TABLE sys_role_menu (
  role_id BIGINT NOT NULL,
  menu_id BIGINT NOT NULL,
  PRIMARY KEY (role_id, menu_id)
);
CREATE INDEX sys_role_menu_menu ON sys_role_menu (menu_id);

-- Sessions, captchas, one-time codes and rate-limit events: in the database so that several
-- instances can serve one PostgreSQL.
CREATE TABLE sys_session (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  uuid TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  user_id BIGINT NOT NULL,
  user_name TEXT NOT NULL,
  ip TEXT NOT NULL DEFAULT '',
  explorer TEXT NOT NULL DEFAULT '',
  os TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  created_unix BIGINT NOT NULL,
  last_seen_unix BIGINT NOT NULL,
  expires_unix BIGINT NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0,
  unlock_failures INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sys_session_user ON sys_session (user_id);

CREATE TABLE sys_captcha (
  captcha_key TEXT PRIMARY KEY,
  code TEXT NOT NULL,
  expires_unix BIGINT NOT NULL
);

CREATE TABLE sys_email_code (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id BIGINT NOT NULL,
  purpose TEXT NOT NULL,
  email TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires_unix BIGINT NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sys_email_code_user ON sys_email_code (user_id, purpose);

CREATE TABLE sys_rate_event (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL,
  subject TEXT NOT NULL,
  at_unix BIGINT NOT NULL
);
CREATE INDEX sys_rate_event_lookup ON sys_rate_event (kind, subject, at_unix);

-- Logs listed by the monitoring views.
CREATE TABLE sys_login_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  login_name TEXT NOT NULL DEFAULT '',
  ipaddr TEXT NOT NULL DEFAULT '',
  login_location TEXT NOT NULL DEFAULT '',
  browser TEXT NOT NULL DEFAULT '',
  os TEXT NOT NULL DEFAULT '',
  status INTEGER NOT NULL DEFAULT 0,
  msg TEXT NOT NULL DEFAULT '',
  login_time TEXT NOT NULL DEFAULT '',
  module TEXT NOT NULL DEFAULT ''
);
CREATE INDEX sys_login_log_time ON sys_login_log (login_time);

CREATE TABLE sys_oper_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL DEFAULT '',
  business_type INTEGER NOT NULL DEFAULT 0,
  method TEXT NOT NULL DEFAULT '',
  request_method TEXT NOT NULL DEFAULT '',
  operator_type INTEGER NOT NULL DEFAULT 0,
  oper_name TEXT NOT NULL DEFAULT '',
  dept_id BIGINT NOT NULL DEFAULT 0,
  dept_name TEXT NOT NULL DEFAULT '',
  oper_url TEXT NOT NULL DEFAULT '',
  oper_ip TEXT NOT NULL DEFAULT '',
  oper_location TEXT NOT NULL DEFAULT '',
  oper_param TEXT NOT NULL DEFAULT '',
  json_result TEXT NOT NULL DEFAULT '',
  status INTEGER NOT NULL DEFAULT 0,
  error_msg TEXT NOT NULL DEFAULT '',
  oper_time TEXT NOT NULL DEFAULT ''
);
CREATE INDEX sys_oper_log_time ON sys_oper_log (oper_time);
