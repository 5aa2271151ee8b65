var exports = {}; function ysjs(code) { return jsmin(code, 2, ''); }
