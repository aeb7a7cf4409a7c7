// SPDX-License-Identifier: MIT
// The program's OpenGL, drawn with WebGL: the fixed-function calls it makes, and no others, so
// that a call it starts to make fails the link instead of finding a stand-in. Vertices given
// between glBegin and glEnd are taken through the two matrix stacks here and drawn by WebGL as
// they come out, in the current colour, which is white as nothing here changes it: a shader given
// nothing leaves the GPU less to do before the first frame is seen.
mergeInto(LibraryManager.library, {
  $FixedFunction: {
    gl: null,
    stacks: null, // GL_MODELVIEW and GL_PROJECTION, each with its current matrix on top
    stack: null, // the one glMatrixMode chose
    mode: -1, // what glBegin began, or -1 outside glBegin and glEnd
    vertices: [],
    drawnInView: false, // whether anything drawn since the colour buffer was last cleared reaches the view

    // Makes `gl` the context that every call draws with, as creating a window does.
    makeCurrent: function(gl) {
      const shader = (type, source) => {
        const made = gl.createShader(type);
        gl.shaderSource(made, source);
        gl.compileShader(made);
        return made;
      };
      const program = gl.createProgram();
      gl.attachShader(program, shader(gl.VERTEX_SHADER,
        'attribute vec4 vertex; void main() { gl_Position = vertex; }'));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        'precision mediump float; void main() { gl_FragColor = vec4(1.0); }'));
      gl.bindAttribLocation(program, 0, 'vertex');
      gl.linkProgram(program);
      gl.useProgram(program);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 4, gl.FLOAT, false, 0, 0);
      FixedFunction.gl = gl;
      FixedFunction.stacks = { 0x1700: [FixedFunction.identity()], 0x1701: [FixedFunction.identity()] };
      FixedFunction.stack = FixedFunction.stacks[0x1700];
    },

    identity: () => new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]),

    // a times b, both column-major, as GL keeps them.
    product: function(a, b) {
      const ab = new Float32Array(16);
      for (let column = 0; column < 4; column++) {
        for (let row = 0; row < 4; row++) {
          let sum = 0;
          for (let k = 0; k < 4; k++) sum += a[k * 4 + row] * b[column * 4 + k];
          ab[column * 4 + row] = sum;
        }
      }
      return ab;
    },

    // The vertices, x and y with z 0 and w 1 as glVertex2f gives them, times the transform, as
    // x, y, z and w each.
    transformed: function(transform, vertices) {
      const out = new Float32Array(vertices.length * 2);
      for (let i = 0; i < vertices.length / 2; i++) {
        const [x, y] = [vertices[2 * i], vertices[2 * i + 1]];
        for (let row = 0; row < 4; row++) {
          out[4 * i + row] = transform[row] * x + transform[4 + row] * y + transform[12 + row];
        }
      }
      return out;
    },

    // Whether the box around the vertices, in the view's coordinates, overlaps the view: where it
    // does not, nothing of what they make is in view.
    reachesView: function(clip) {
      const box = [Infinity, Infinity, -Infinity, -Infinity];
      for (let i = 0; i < clip.length; i += 4) {
        const [viewX, viewY] = [clip[i] / clip[i + 3], clip[i + 1] / clip[i + 3]];
        box[0] = Math.min(box[0], viewX);
        box[1] = Math.min(box[1], viewY);
        box[2] = Math.max(box[2], viewX);
        box[3] = Math.max(box[3], viewY);
      }
      return box[0] <= 1 && box[1] <= 1 && box[2] >= -1 && box[3] >= -1;
    },

    // The current matrix times m, given row by row as the GL manual writes it.
    multiply: function(...m) {
      const stack = FixedFunction.stack;
      const byColumn = [0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15].map((i) => m[i]);
      stack[stack.length - 1] = FixedFunction.product(stack[stack.length - 1], byColumn);
    },
  },

  glMatrixMode__deps: ['$FixedFunction'],
  glMatrixMode: function(mode) {
    if (mode in FixedFunction.stacks) FixedFunction.stack = FixedFunction.stacks[mode];
  },

  glLoadIdentity__deps: ['$FixedFunction'],
  glLoadIdentity: function() {
    FixedFunction.stack[FixedFunction.stack.length - 1] = FixedFunction.identity();
  },

  glPushMatrix__deps: ['$FixedFunction'],
  glPushMatrix: function() {
    FixedFunction.stack.push(FixedFunction.stack[FixedFunction.stack.length - 1]);
  },

  glPopMatrix__deps: ['$FixedFunction'],
  glPopMatrix: function() {
    if (FixedFunction.stack.length > 1) FixedFunction.stack.pop(); // else a stack underflow: no change
  },

  glOrtho__deps: ['$FixedFunction'],
  glOrtho: function(left, right, bottom, top, near, far) {
    const width = right - left, height = top - bottom, depth = far - near;
    FixedFunction.multiply(2 / width, 0, 0, -(right + left) / width,
                           0, 2 / height, 0, -(top + bottom) / height,
                           0, 0, -2 / depth, -(far + near) / depth,
                           0, 0, 0, 1);
  },

  glTranslatef__deps: ['$FixedFunction'],
  glTranslatef: function(x, y, z) {
    FixedFunction.multiply(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
  },

  glRotatef__deps: ['$FixedFunction'],
  glRotatef: function(degrees, x, y, z) {
    const length = Math.hypot(x, y, z);
    if (length === 0) return; // no axis to turn about
    x /= length;
    y /= length;
    z /= length;
    const c = Math.cos(degrees * Math.PI / 180);
    const s = Math.sin(degrees * Math.PI / 180);
    FixedFunction.multiply(x * x * (1 - c) + c, x * y * (1 - c) - z * s, x * z * (1 - c) + y * s, 0,
                           y * x * (1 - c) + z * s, y * y * (1 - c) + c, y * z * (1 - c) - x * s, 0,
                           z * x * (1 - c) - y * s, z * y * (1 - c) + x * s, z * z * (1 - c) + c, 0,
                           0, 0, 0, 1);
  },

  glClear__deps: ['$FixedFunction'],
  glClear: function(mask) {
    FixedFunction.gl.clear(mask); // the same bits as WebGL's
    if (mask & 0x4000) FixedFunction.drawnInView = false; // GL_COLOR_BUFFER_BIT
  },

  // GL_POINTS to GL_TRIANGLE_FAN, which WebGL draws as they are.
  glBegin__deps: ['$FixedFunction'],
  glBegin: function(mode) {
    if (mode >= 0 && mode <= 6) FixedFunction.mode = mode;
  },

  glVertex2f__deps: ['$FixedFunction'],
  glVertex2f: function(x, y) {
    if (FixedFunction.mode >= 0) FixedFunction.vertices.push(x, y);
  },

  glEnd__deps: ['$FixedFunction'],
  glEnd: function() {
    const gl = FixedFunction.gl, stacks = FixedFunction.stacks, vertices = FixedFunction.vertices;
    if (FixedFunction.mode >= 0 && vertices.length > 0) {
      const top = (stack) => stack[stack.length - 1];
      const transform = FixedFunction.product(top(stacks[0x1701]), top(stacks[0x1700]));
      const clip = FixedFunction.transformed(transform, vertices);
      gl.bufferData(gl.ARRAY_BUFFER, clip, gl.STREAM_DRAW);
      gl.drawArrays(FixedFunction.mode, 0, vertices.length / 2);
      FixedFunction.drawnInView ||= FixedFunction.reachesView(clip);
    }
    FixedFunction.mode = -1;
    vertices.length = 0;
  },
});
