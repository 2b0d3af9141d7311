-- STORES franchise stores more for the change-feed benchmarks: departments 压测门店1…N beside
-- store1's, each with one account bench1…benchN that is a copy of store1 (its role, and so its
-- password and data scope). Runs on both engines; `:stores` is replaced by the script.
INSERT INTO sys_dept (parent_id, dept_name, order_num, address, status)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :stores)
SELECT d.parent_id, '压测门店' || n.i, 100 + n.i, d.address, 1
FROM sys_dept d, n WHERE d.dept_name = '杭州西湖加盟店';

INSERT INTO sys_user (user_name, user_nickname, user_password, user_status, dept_id)
SELECT 'bench' || substr(d.dept_name, 5), d.dept_name, u.user_password, 1, d.id
FROM sys_dept d, sys_user u WHERE d.dept_name LIKE '压测门店%' AND u.user_name = 'store1';

INSERT INTO sys_user_role (user_id, role_id)
SELECT n.id, r.role_id FROM sys_user n, sys_user s, sys_user_role r
WHERE n.user_name LIKE 'bench%' AND s.user_name = 'store1' AND r.user_id = s.id;
