// A small static server for build/web/: `node tests/web/serve.js [port] [address]` (make web-serve;
// localhost unless an address is given), or required by the browser test, which serves the page on
// a free port of its own.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream",
  ".css": "text/css; charset=utf-8", ".svg": "image/svg+xml", ".png": "image/png",
};

function serve(root, port, host = "127.0.0.1") {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let file;
    try {
      const url = new URL(req.url, "http://localhost");
      file = path.normalize(path.join(base, decodeURIComponent(url.pathname)));
    } catch (e) {
      res.writeHead(400).end("bad request");
      return;
    }
    // Only what is inside the folder, whatever the path says.
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end("forbidden");
      return;
    }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
        return;
      }
      res.writeHead(200, {
        "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      });
      res.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const root = path.join(__dirname, "..", "..", "build", "web");
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error("No web build in " + root + ": run make web first");
    process.exit(1);
  }
  const port = Number(process.argv[2] || 8080);
  const host = process.argv[3] || "127.0.0.1";
  serve(root, port, host).then(() => {
    const shown = host === "127.0.0.1" ? "localhost" : host;
    console.log(`Lairkeep is served on http://${shown}:${port}/ (Ctrl+C stops it)`);
  }, (e) => {
    console.error(`Cannot serve on port ${port}: ${e.message}`);
    process.exit(1);
  });
}
