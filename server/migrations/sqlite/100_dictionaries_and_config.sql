-- Dictionaries (types and their entries) and the system parameters.
CREATE TABLE sys_dict_type (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  dict_name TEXT NOT NULL,
  dict_type TEXT NOT NULL UNIQUE,
  status INTEGER NOT NULL DEFAULT 1,
  remark TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);

CREATE TABLE sys_dict_data (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  dict_type TEXT NOT NULL,
  dict_label TEXT NOT NULL,
  dict_value TEXT NOT NULL,
  dict_sort INTEGER NOT NULL DEFAULT 0,
  is_default INTEGER NOT NULL DEFAULT 0,
  status INTEGER NOT NULL DEFAULT 1,
  remark TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  -- One label per stored value, or a stored value would read as two labels.
  UNIQUE (dict_type, dict_value)
);
CREATE INDEX sys_dict_data_type_sort ON sys_dict_data (dict_type, dict_sort, id);

CREATE TABLE sys_config (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  config_name TEXT NOT NULL,
  config_key TEXT NOT NULL UNIQUE,
  config_value TEXT NOT NULL,
  config_type TEXT NOT NULL DEFAULT '0',
  remark TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
