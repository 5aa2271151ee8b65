CDS 1
# 示例识别库：数字和大写字母组成的单行验证码。
# 每行“名称=值”；以 # 开头的行是注释。
# whitelist  验证码里可能出现的字符
# length     验证码的字符数，0 表示不限（0～31）
# psm        版面分析方式：7 单行文字，8 单个词（0～13）
# threshold  灰度低于此值的点当作字迹（1～255），0 表示自动
# scale      识别前放大的倍数（1～8），小图放大后更易识别
# password   可选：pbkdf2-sha256$迭代次数$盐$摘要，有此行时须用密码载入
whitelist=0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ
length=0
psm=7
threshold=0
scale=2
