-- Indexes that let the common list filters answer from the index alone: a status filter reads
-- its rows already in list order, and a time range counts and sorts without reading orders.
CREATE INDEX okglass_order_status_list ON okglass_order (status, status_priority, create_time, id) WHERE status <> 'deleted';
CREATE INDEX okglass_order_time_keys ON okglass_order (create_time, status, exported, dept_id, status_priority);
DROP INDEX okglass_order_create_time;
CREATE INDEX custom_order_status_list ON custom_order (status, status_priority, create_time, id) WHERE status <> 'deleted';
CREATE INDEX custom_order_time_keys ON custom_order (create_time, status, exported, dept_id, status_priority);
DROP INDEX custom_order_create_time;
CREATE INDEX tiantong_order_status_list ON tiantong_order (status, status_priority, create_time, id) WHERE status <> 'deleted';
CREATE INDEX tiantong_order_time_keys ON tiantong_order (create_time, status, exported, dept_id, status_priority);
DROP INDEX tiantong_order_create_time;
