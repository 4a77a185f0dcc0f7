%NANOMEX_LBFGS  Minimise a smooth function with limited-memory BFGS.
%
%   [X, FX, INFO] = nanomex_lbfgs (FUN, X0, OPTS)
%
%   FUN returns the value and the gradient at a point: [f, g] = FUN (x), with
%   g of the size of x. X0 is the starting point (any shape). OPTS is a struct
%   with optional fields
%     maxiter   iterations (default 100)
%     memory    correction pairs kept (default 10)
%     gtol      stop when max(abs(g)) <= gtol (default 1e-6)
%     ftol      stop when the relative decrease of f is below ftol (default 1e-10)
%     report    a function called as report (iter, f, x) after every
%               iteration (default: none)
%   INFO has fields iterations, evaluations and message.
%
%   The direction comes from the two-loop recursion; the step from a
%   backtracking line search with the Armijo condition, starting at 1 (the
%   first iteration starts at 1/max(abs(g))).

function [x, f, info] = nanomex_lbfgs (fun, x, opts)
  if nargin < 3, opts = struct (); end
  maxiter = option (opts, 'maxiter', 100);
  m = option (opts, 'memory', 10);
  gtol = option (opts, 'gtol', 1e-6);
  ftol = option (opts, 'ftol', 1e-10);
  report = option (opts, 'report', []);

  shape = size (x);
  x = x(:);
  [f, g] = fun (reshape (x, shape));
  g = g(:);
  evals = 1;
  S = zeros (numel (x), 0);
  Y = zeros (numel (x), 0);
  rho = zeros (1, 0);
  message = 'iteration limit reached';
  iter = 0;
  while iter < maxiter
    if max (abs (g)) <= gtol
      message = 'gradient below tolerance';
      break;
    end
    % two-loop recursion
    q = g;
    k = size (S, 2);
    alpha = zeros (1, k);
    for i = k:-1:1
      alpha(i) = rho(i) * (S(:, i)' * q);
      q = q - alpha(i) * Y(:, i);
    end
    if k > 0
      q = q * ((S(:, k)' * Y(:, k)) / (Y(:, k)' * Y(:, k)));
    end
    for i = 1:k
      beta = rho(i) * (Y(:, i)' * q);
      q = q + S(:, i) * (alpha(i) - beta);
    end
    d = -q;
    slope = g' * d;
    if slope >= 0            % not a descent direction: restart from the gradient
      S = S(:, []); Y = Y(:, []); rho = rho([]);
      d = -g;
      slope = -(g' * g);
    end
    if k == 0
      t = 1 / max (abs (g));
    else
      t = 1;
    end
    % backtracking line search
    accepted = false;
    for tries = 1:40
      xn = x + t * d;
      [fn, gn] = fun (reshape (xn, shape));
      gn = gn(:);
      evals = evals + 1;
      if isfinite (fn) && fn <= f + 1e-4 * t * slope
        accepted = true;
        break;
      end
      t = t / 2;
    end
    if ~accepted
      message = 'line search failed';
      break;
    end
    s = xn - x;
    y = gn - g;
    if s' * y > 1e-12 * (y' * y)
      if size (S, 2) == m
        S = S(:, 2:end); Y = Y(:, 2:end); rho = rho(2:end);
      end
      S = [S, s]; Y = [Y, y]; rho = [rho, 1 / (s' * y)];
    end
    decrease = f - fn;
    x = xn; g = gn; f = fn;
    iter = iter + 1;
    if ~isempty (report)
      report (iter, f, reshape (x, shape));
    end
    if decrease <= ftol * max (1, abs (f))
      message = 'relative decrease below tolerance';
      break;
    end
  end
  x = reshape (x, shape);
  info = struct ('iterations', iter, 'evaluations', evals, 'message', message);
end

function v = option (opts, name, default)
  if isfield (opts, name) && ~isempty (opts.(name))
    v = opts.(name);
  else
    v = default;
  end
end

%!test
%! % Rosenbrock's function: minimum 0 at (1, 1)
%! fun = @(x) deal (100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2, ...
%!                  [-400 * x(1) * (x(2) - x(1)^2) - 2 * (1 - x(1)); 200 * (x(2) - x(1)^2)]);
%! [x, f, info] = nanomex_lbfgs (fun, [-1.2; 1], struct ('maxiter', 500));
%! assert (x, [1; 1], 1e-4);
%! assert (f < 1e-8);

%!test
%! % a convex quadratic in matrix shape
%! A = diag (1:6); b = (1:6)';
%! fun = @(x) deal (0.5 * x(:)' * A * x(:) - b' * x(:), reshape (A * x(:) - b, 2, 3));
%! x = nanomex_lbfgs (fun, zeros (2, 3), struct ('maxiter', 100));
%! assert (x(:), A \ b, 1e-6);
