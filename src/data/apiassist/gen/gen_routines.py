#!/usr/bin/env python3
"""Writes the shipped example-routine database "API例程.edb" (our database stand-in's SQLite
format; see src/platform/edb/edb.cpp) from the routines below.

    python3 gen_routines.py [OUTFILE]      (default: src/data/config/API例程.edb)

Each record: field 1 the routine's name (its default file name), field 2 the APIs it calls,
each after "/", field 3 the bytes of its ".e" file: the project file magic "CNWTEPRG", a
version, the length and the routine's source text in GBK.
"""
import os
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

SCHEMA = """
CREATE TABLE edb_info(key TEXT PRIMARY KEY, value TEXT);
INSERT INTO edb_info VALUES('format', 'edb 1');
CREATE TABLE edb_fields(rec INTEGER NOT NULL, field INTEGER NOT NULL, value BLOB, PRIMARY KEY(rec, field));
CREATE TABLE edb_records(rec INTEGER PRIMARY KEY);
"""

ROUTINES = [
    ("取窗口标题例程.e", ["FindWindowA", "GetWindowTextA"], """.版本 2

.程序集 窗口程序集1

.子程序 _按钮1_被单击
.局部变量 窗口句柄, 整数型
.局部变量 标题, 文本型

窗口句柄 ＝ 查找窗口_ (“Notepad”, 0)
标题 ＝ 取空白文本 (256)
取窗口标题_ (窗口句柄, 标题, 256)
信息框 (标题, 0, “窗口标题”)
"""),
    ("拷贝内存例程.e", ["RtlMoveMemory"], """.版本 2

.程序集 窗口程序集1

.子程序 _按钮1_被单击
.局部变量 数值, 整数型
.局部变量 字节, 字节集

字节 ＝ 到字节集 (12345678)
拷贝内存01_ (数值, 取变量数据地址 (字节), 4)
信息框 (到文本 (数值), 0, )
"""),
    ("取鼠标位置例程.e", ["GetCursorPos", "WindowFromPoint"], """.版本 2

.程序集 窗口程序集1

.子程序 _时钟1_周期事件
.局部变量 位置, 坐标_

取鼠标位置_ (位置)
标签1.标题 ＝ 到文本 (位置.x) ＋ “,” ＋ 到文本 (位置.y)
标签2.标题 ＝ 到文本 (从点取窗口_ (位置.x, 位置.y))
"""),
    ("读写配置项例程.e", ["GetPrivateProfileStringA", "WritePrivateProfileStringA"], """.版本 2

.程序集 窗口程序集1

.子程序 _按钮1_被单击
.局部变量 值, 文本型

写配置项_ (“设置”, “名称”, 编辑框1.内容, 取运行目录 () ＋ “\\config.ini”)
值 ＝ 取空白文本 (260)
读配置项_ (“设置”, “名称”, “”, 值, 260, 取运行目录 () ＋ “\\config.ini”)
信息框 (值, 0, )
"""),
    ("API打开网页例程.e", ["ShellExecuteA"], """.版本 2

.程序集 窗口程序集1

.子程序 _按钮1_被单击

外壳执行_ (0, “open”, 编辑框1.内容, “”, “”, 1)
"""),
    ("延时与启动时间例程.e", ["Sleep", "GetTickCount"], """.版本 2

.程序集 窗口程序集1

.子程序 _按钮1_被单击
.局部变量 开始, 整数型

开始 ＝ 取启动时间_ ()
延时_ (500)
信息框 (“用时 ” ＋ 到文本 (取启动时间_ () － 开始) ＋ “ 毫秒”, 0, )
"""),
]


def e_file(source):
    body = source.replace("\n", "\r\n").encode("gbk")
    return b"CNWTEPRG" + (1).to_bytes(4, "little") + len(body).to_bytes(4, "little") + body


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "config", "API例程.edb")
    if os.path.exists(out):
        os.remove(out)
    db = sqlite3.connect(out)
    db.executescript(SCHEMA)
    for rec, (name, apis, source) in enumerate(ROUTINES, 1):
        db.execute("INSERT INTO edb_records VALUES(?)", (rec,))
        fields = [name.encode("gbk"), "".join("/" + a for a in apis).encode("gbk"), e_file(source)]
        for i, v in enumerate(fields, 1):
            db.execute("INSERT INTO edb_fields VALUES(?, ?, ?)", (rec, i, v))
    db.commit()
    db.execute("VACUUM")
    db.close()


if __name__ == "__main__":
    main()
